#include "about/Unit2.h"

#include "desktop/display.h"
#include "resources/pictures.h"
#include "resources/product.h"
#include "widgets/guard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quelvar {

void TGroupBox::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TGroupBox::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

namespace {

TLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const QString& caption, const QFont& font, const QColor& color,
                  bool wordWrap = false) {
    auto* label = new TLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->SetFontColor(color);
    label->SetLineHeight(13);
    label->SetWordWrap(wordWrap);
    // Word-wrapped labels keep their size; the others size themselves to their text.
    label->SetAutoSize(!wordWrap);
    label->setGeometry(left, top, width, height);
    label->SetCaption(caption);
    return label;
}

TImage* MakeImage(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const char* picture) {
    auto* image = new TImage(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(left, top, width, height);
    image->SetPictureName(picture);
    return image;
}

} // namespace

TAboutBox::TAboutBox(Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      shell_(shell), placement_(new WindowPlacement(this, [this] {
          // Centred on the primary screen.
          return CenteredPosition(PrimaryScreenSize(), ScreenOuterSize(*this));
      })) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info..."));
    KeepOneSize(this, QSize(385, 298));
    setModal(false);
    setFont(DialogFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Midlight));
    setPalette(background);
    setAutoFillBackground(true);
}

// The controls are made when the box is first shown: most runs never open it, and the
// hidden box need not hold its pictures, labels and fonts until then.
void TAboutBox::BuildControls() {
    if (Image1)
        return;
    const QColor text = palette().color(QPalette::WindowText);
    // The blue texts stay readable where the desktop's light 3-D colour is dark (a dark
    // theme): there they are a lighter blue.
    const QColor blue = ReadableOn(palette().color(QPalette::Window), Qt::blue, 4.5);
    Image1 = MakeImage(this, "Image1", 0, 0, 425, 41, "about_banner.jpg");
    Image3 = MakeImage(this, "Image3", 0, 41, 425, 9, "about_strip.jpg");
    Image2 = MakeImage(this, "Image2", 8, 56, 129, 129, "about_logo.png");
    ProductName = MakeLabel(this, "ProductName", 144, 64, 85, 16, QStringLiteral("Quelvar"),
                            DialogFont(true, 13), blue);
    Version = MakeLabel(this, "Version", 144, 88, 62, 13,
                        QStringLiteral("Version " QUELVAR_VERSION), DialogFont(), text);
    Copyright = MakeLabel(this, "Copyright", 144, 112, 209, 13,
                          QStringLiteral("© 2007-2026 The Quelvar authors"), DialogFont(), text);
    Label2 = MakeLabel(this, "Label2", 144, 136, 222, 39, QString(), DialogFont(), text, true);
    Label1 = MakeLabel(this, "Label1", 144, 188, 58, 13, QStringLiteral("Webseite:"),
                       DialogFont(true), text);
    QFont link = DialogFont();
    link.setUnderline(true);
    Label3 = MakeLabel(this, "Label3", 208, 188, 83, 13, QStringLiteral(QUELVAR_WEBSITE_HOST), link,
                       blue);
    Label3->setCursor(Qt::PointingHandCursor);
    // The link is the one control the keyboard reaches, with Tab.
    Label3->setFocusPolicy(Qt::TabFocus);

    GroupBox1 = new TGroupBox(QStringLiteral("Bibelübersetzung"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 208, 353, 81);
    GroupBox1->setFont(DialogFont(true));
    Label4 = MakeLabel(GroupBox1, "Label4", 24, 23, 297, 26,
                       QStringLiteral("Wenn nicht anders angegeben, wurden die in dieser Freeware "
                                      "verwendeten Bibelstellen folgender Bibelausgabe entnommen:"),
                       DialogFont(), text, true);
    // The stand-in for the dialog font is wider than the original, so the sentence takes
    // three lines; they are set a little closer and the label taller, above Label5.
    if (Label4->Lines(Label4->width()).size() > 2) {
        Label4->SetLineHeight(12);
        Label4->resize(Label4->width(),
                       12 * static_cast<int>(Label4->Lines(Label4->width()).size()));
    }
    Label5 =
        MakeLabel(GroupBox1, "Label5", 130, 60, 188, 13,
                  QStringLiteral("Luther, revidierter Text von 1984"), DialogFont(true), Qt::red);

    connect(Image1, &Control::Click, this, [this] { Guarded([this] { Image1Click(); }); });
    connect(Label3, &Control::Click, this, [this] { Guarded([this] { Label3Click(); }); });
}

void TAboutBox::ShowModeless() {
    const bool first = !shownBefore_;
    shownBefore_ = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // On native Wayland the compositor places windows.
    if (first && WindowPositionsKnown())
        placement_->Begin();
    raise();
    activateWindow();
}

void TAboutBox::setVisible(bool visible) {
    if (visible)
        BuildControls();
    QDialog::setVisible(visible);
}

// The box has no minimise box, but some title bars offer one all the same: KWin takes
// minimising away for no hint, and the toolkit's own title bar on Wayland draws every
// button. A minimise of the box alone is undone; one that comes with its main window (KWin
// minimises a dialog with its window, openbox the window with its dialog) stays, and the
// box comes back with the window.
void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // After the state change has been handled, and the main window's with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QWidget* owner = parentWidget();
            if (isMinimized() && isVisible() && !(owner && owner->isMinimized())) {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                activateWindow();
            }
        },
        Qt::QueuedConnection);
}

void TAboutBox::FormClick() { hide(); }

void TAboutBox::Image1Click() { hide(); }

void TAboutBox::Label3Click() { shell_.Open(QUELVAR_WEBSITE_ADDRESS); }

void TAboutBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QDialog::mousePressEvent(event);
}

// The second press of a double-click starts no second click.
void TAboutBox::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        pressed_ = false;
        Guarded([this] { FormClick(); });
    }
    QDialog::mouseReleaseEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool opens = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (opens && focusWidget() == Label3 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            Guarded([this] { Label3Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quelvar
