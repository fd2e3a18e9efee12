// The yardstick for scripts/bench: a bare Qt window of Quelvar's size with a title, shown.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(358, 125);
    window.show();
    return QApplication::exec();
}
