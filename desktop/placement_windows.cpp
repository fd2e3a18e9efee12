#include "desktop/placement.h"

#include <QPointF>
#include <QWidget>

#include <windows.h>

namespace quelvar {
namespace {

// The window's native window, once it is made (never made for the question).
HWND NativeWindow(const QWidget& window) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a window handle is a number to Qt
    return reinterpret_cast<HWND>(window.internalWinId());
}

} // namespace

// The toolkit counts in device-independent pixels on a screen with a scale, and its frame
// under Wine differs from the window's rectangle by a few pixels: the rectangle the system
// reports is the place, as stored and as other programs see it.
QPoint ScreenPosition(const QWidget& window) {
    RECT rect{};
    if (HWND native = NativeWindow(window); native && ::GetWindowRect(native, &rect))
        return {rect.left, rect.top};
    return OuterPosition(window);
}

QSize ScreenOuterSize(const QWidget& window) {
    RECT rect{};
    if (HWND native = NativeWindow(window); native && ::GetWindowRect(native, &rect))
        return {rect.right - rect.left, rect.bottom - rect.top};
    return OuterSize(window);
}

void MoveToScreenPosition(QWidget& window, const QPoint& at) {
    // Before the window is made, the toolkit's record is all there is; the placement puts
    // the window in place once it is shown.
    HWND native = NativeWindow(window);
    if (!native) {
        window.move(at);
        return;
    }
    // The toolkit puts a window where its own record says when it shows it, and learns of
    // a move of the system's only later: before that the record goes along, as near as its
    // coordinates allow.
    if (!::IsWindowVisible(native)) {
        const QPointF shift = QPointF(at - ScreenPosition(window)) / window.devicePixelRatio();
        window.move(window.pos() + shift.toPoint());
    }
    ::SetWindowPos(native, nullptr, at.x(), at.y(), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QPoint FromScreenPixels(const QWidget& window, const QPoint& at) {
    HWND native = NativeWindow(window);
    POINT inside{0, 0};
    if (!native || !::ClientToScreen(native, &inside))
        return at;
    const QPointF offset =
        QPointF(at.x() - inside.x, at.y() - inside.y) / window.devicePixelRatio();
    return window.mapToGlobal(QPoint(0, 0)) + offset.toPoint();
}

QSize DesktopSize() {
    return {::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

QSize PrimaryScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace quelvar
