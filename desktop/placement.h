#pragma once
// Where a top-level window stands, and placing it when it is first shown.
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <functional>

class QWidget;

namespace quelvar {

// Centring in an area: halves rounded toward zero, each raised to 0 when negative.
QPoint CenteredPosition(const QSize& area, const QSize& outer);

// The window's outer frame as the window system reports it once the window is shown (the
// widget's own record follows what was last asked for), in the toolkit's coordinates.
QPoint OuterPosition(const QWidget& window);
QSize OuterSize(const QWidget& window);

// The same frame in screen pixels, in which places are stored and windows placed: on
// Windows the rectangle the system reports for the window, in the screen's own pixels
// whatever its scale; elsewhere the toolkit's frame (placement_<system>.cpp).
QPoint ScreenPosition(const QWidget& window);
QSize ScreenOuterSize(const QWidget& window);
// Puts the window's outer top-left corner at a point in screen pixels.
void MoveToScreenPosition(QWidget& window, const QPoint& at);
// A point in screen pixels in the toolkit's coordinates, measured from the window's inside,
// which both count alike.
QPoint FromScreenPixels(const QWidget& window, const QPoint& at);
// The desktop (the virtual screen over all monitors) and the primary screen, in screen
// pixels.
QSize DesktopSize();
QSize PrimaryScreenSize();

// Puts a window's outer top-left corner at a place when it is first shown. The size of the
// window manager's frame, and with it where the window really stands, is known only once
// the window has been framed, which may take a while on a busy machine; then the place is
// corrected once. The placement ends as soon as the window stands where it was asked to be,
// the window manager has put it elsewhere (it refused the place), or the user has moved it:
// from then on the window is the user's.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // The wanted outer top-left corner in screen pixels, asked anew when needed (a centred
    // place depends on the frame's size).
    using Target = std::function<QPoint()>;

    WindowPlacement(QWidget* window, Target target);

    // Places the window now and follows it until one of the ends above; the window is shown.
    void Begin();
    bool Active() const { return stage_ != Stage::Done; }

    // How long to wait for the frame, and for the window manager's answer to the correction.
    static constexpr int kFrameWaitMs = 10000;
    static constexpr int kAnswerWaitMs = 2000;
    static constexpr int kLookEveryMs = 50;
    static constexpr int kMostCorrections = 3;

private:
    enum class Stage { Done, WaitingForFrame, Corrected };
    void Look();
    void Correct(const QPoint& now, const QPoint& target);
    void Finish();

    QWidget* window_;
    Target target_;
    Stage stage_ = Stage::Done;
    QPoint corrected_; // where the window stood when the last correction was asked for
    int corrections_ = 0;
    QTimer look_;
    QElapsedTimer since_;
};

} // namespace quelvar
