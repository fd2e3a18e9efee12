#pragma once
// Thin widgets with the behaviour the program's windows rely on: pictures drawn unscaled
// from their top-left corner, transparent self-sizing labels, hints with fixed timing.
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <span>

namespace quelvar {

// Gives a window one size for good: besides its fixed size, a request to maximise it or
// to show it full screen (a window manager's menu, or the maximise button that the
// toolkit's own title bar draws on Wayland) leaves it as it is.
void KeepOneSize(QWidget* window, const QSize& size);

// A font of the family at a size in pixels.
QFont PixelFont(const QString& family, int pixels, bool bold = false, bool italic = false);
// The windows' dialog font, "MS Sans Serif" (or the desktop's stand-in for it), 11 pixels
// unless given.
QFont DialogFont(bool bold = false, int pixels = 11);

// The contrast of two colours, 1 to 21, as WCAG 2 measures it from their luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// The colour wanted where it stands out against the background at the contrast ratio
// asked for; otherwise the least mix of it with white (or, on a light background, with
// black) that does: a text keeps its hue, and stays readable under any theme.
QColor ReadableOn(const QColor& background, const QColor& wanted, double ratio);

inline constexpr int kHintDelayMs = 500;
inline constexpr int kHintShownMs = 2500;

// Shows a control's hint once the pointer has rested on it for 500 ms, for 2500 ms.
class HintTimer : public QObject {
    Q_OBJECT
public:
    explicit HintTimer(QWidget* owner);
    void SetHint(const QString& hint) { hint_ = hint; }
    const QString& Hint() const { return hint_; }
    void PointerMoved();
    void Stop();
    bool Pending() const { return timer_.isActive(); }

private:
    void Show();
    QWidget* owner_;
    QString hint_;
    QTimer timer_;
};

// Base of the picture and label controls: mouse moves, clicks, right-click menu, hint.
class Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QWidget* parent);
    // A screen reader hears of the change (the hint names some icons).
    void SetHint(const QString& hint);
    QString Hint() const { return hint_.Hint(); }
    HintTimer& HintTimerOf() { return hint_; }
    // The menu that a right click opens, at the pointer; none when null.
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }

signals:
    void MouseMove();
    void Click();
    // A right click asks for the context menu at this screen point.
    void PopupRequested(const QPoint& globalPos);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The second press of a double-click: a click is one click, so it starts none.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    HintTimer hint_;
    QPointer<QMenu> popup_;
    bool pressed_ = false;
};

// A transparent label that sizes itself to its text whenever its caption changes: the
// text's lines (16 pixels each, wrapped at the label's width of that moment when word wrap
// is on) and the widest line. A right-aligned label keeps its right edge.
class TLabel : public Control {
    Q_OBJECT
public:
    static constexpr int kLineHeight = 16;
    explicit TLabel(QWidget* parent);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetWordWrap(bool on) {
        wordWrap_ = on;
        layout_.width = -1;
    }
    void SetRightAligned(bool on) { rightAligned_ = on; }
    void SetAutoSize(bool on) { autoSize_ = on; }
    void SetLineHeight(int pixels) { lineHeight_ = pixels; }
    int LineHeight() const { return lineHeight_; }
    void SetFontColor(const QColor& color);
    QColor FontColor() const { return color_; }
    // The lines the caption is drawn in at the given width.
    QStringList Lines(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption laid out in the label's font: each word's width, measured once for the
    // caption and the font, and the lines at the width asked for last, with their widths
    // once they are asked for. The sizing, the painting and a width that changes in
    // between share the measuring.
    struct Layout {
        QString caption;
        QFont font;
        QStringList words;
        QList<qreal> wordWidths;
        qreal blank = 0;
        int width = -1;
        QStringList lines;
        QList<int> lineWidths;
    };
    const Layout& LaidOut(int width) const;
    const QList<int>& LineWidths(int width) const;
    void AdjustBounds();
    mutable Layout layout_;
    QString caption_;
    QColor color_ = Qt::black;
    bool wordWrap_ = false;
    bool rightAligned_ = false;
    bool autoSize_ = true;
    int lineHeight_ = kLineHeight;
};

// A panel with a raised one-pixel bevel and its caption centred; the inside is not
// filled, so the window's picture shows behind the caption.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetFontColor(const QColor& color);
    QColor FontColor() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A key is the focused control's alone: it doesn't travel on to the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString caption_;
    QColor color_;
};

// The row under the keyboard cursor in a dropped-down list: the list's blue and white,
// turned round.
inline constexpr QRgb kCurrentRowBackground = 0xff0000ff;
inline constexpr QRgb kCurrentRowText = 0xffffffff;

// A pick-only drop-down list whose UserPick runs only when the user changes the
// selection; selections set from code stay silent.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);
    void SetItemIndexSilently(int index);
    // Gives the list its look and its drop-down list of 13-pixel rows; done when it is first
    // shown (or filled), so that a window whose list stays hidden never makes them.
    void Prepare();

signals:
    void UserPick();

protected:
    // A key is the focused control's alone, also one the list has no use for (Left,
    // Right): it doesn't travel on to the window, whose key preview has already seen it.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Until the list is prepared a new font is only noted: the toolkit would build the
    // drop-down list just to hand the font on to it.
    void changeEvent(QEvent* event) override;

private:
    bool prepared_ = false;
};

// A group of exclusive choices in a menu: the chosen item checked and disabled, the others
// unchecked and enabled.
void ChooseExclusively(std::span<QAction* const> group, const QAction* chosen);

// Gives the items of one menu level distinct access keys (the underlined letters) from
// their captions; captions are given without '&'. Separators ("-") get none.
QStringList WithAccessKeys(const QStringList& captions);

// The context menu: items keep their plain captions; each level gets its access keys
// when it opens.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent);
    QAction* AddItem(const QString& caption, QMenu* to = nullptr);
    QMenu* AddSubmenu(const QString& caption);
    static QString PlainCaption(const QAction* action);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace quelvar
