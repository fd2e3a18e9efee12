#include "desktop/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quelvar {

// The toolkit's coordinates are the screen's here.
QPoint ScreenPosition(const QWidget& window) {
    return OuterPosition(window);
}

QSize ScreenOuterSize(const QWidget& window) {
    return OuterSize(window);
}

void MoveToScreenPosition(QWidget& window, const QPoint& at) {
    window.move(at);
}

QPoint FromScreenPixels(const QWidget&, const QPoint& at) {
    return at;
}

QSize DesktopSize() {
    return QGuiApplication::primaryScreen()->virtualGeometry().size();
}

QSize PrimaryScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace quelvar
