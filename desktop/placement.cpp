#include "desktop/placement.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quelvar {

QPoint CenteredPosition(const QSize& area, const QSize& outer) {
    // Integer division rounds toward zero, as the halves must.
    const int left = (area.width() - outer.width()) / 2;
    const int top = (area.height() - outer.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

QPoint OuterPosition(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return native && window.isVisible() ? native->frameGeometry().topLeft()
                                        : window.frameGeometry().topLeft();
}

QSize OuterSize(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return native && window.isVisible() ? native->frameGeometry().size()
                                        : window.frameGeometry().size();
}

WindowPlacement::WindowPlacement(QWidget* window, Target target)
    : QObject(window), window_(window), target_(std::move(target)) {
    look_.setInterval(kLookEveryMs);
    connect(&look_, &QTimer::timeout, this, &WindowPlacement::Look);
}

void WindowPlacement::Begin() {
    const QPoint target = target_();
    if (ScreenPosition(*window_) != target)
        MoveToScreenPosition(*window_, target);
    // A frame added around a window that stays put sends no event, so the window is looked
    // at until the window manager has framed it.
    stage_ = Stage::WaitingForFrame;
    since_.start();
    look_.start();
}

void WindowPlacement::Look() {
    const QPoint now = ScreenPosition(*window_);
    switch (stage_) {
    case Stage::WaitingForFrame: {
        const bool framed = OuterSize(*window_) != window_->size();
        if (!framed) {
            if (since_.hasExpired(kFrameWaitMs))
                Finish(); // no frame comes (a window manager without one): nothing to correct
            return;
        }
        const QPoint target = target_();
        if (now == target) {
            Finish();
            return;
        }
        Correct(now, target);
        return;
    }
    case Stage::Corrected: {
        if (now == corrected_) {
            if (since_.hasExpired(kAnswerWaitMs))
                Finish(); // no answer at all: the window stays where it is
            return;
        }
        // Asked for right after framing, a place can be taken for the inside's instead of
        // the frame's, so that the window lands off by exactly the frame; that is no answer
        // of the window manager's, and the place is asked for again.
        const QWindow* native = window_->windowHandle();
        const QMargins frame = native ? native->frameMargins() : QMargins();
        const QPoint target = target_();
        if (now + QPoint(frame.left(), frame.top()) == target && corrections_ < kMostCorrections) {
            Correct(now, target);
            return;
        }
        // In place, put elsewhere by the window manager, or moved by the user: either way
        // the window stays where it now is.
        Finish();
        return;
    }
    case Stage::Done:
        Finish();
        return;
    }
}

void WindowPlacement::Correct(const QPoint& now, const QPoint& target) {
    corrected_ = now;
    ++corrections_;
    MoveToScreenPosition(*window_, target);
    stage_ = Stage::Corrected;
    since_.start();
}

void WindowPlacement::Finish() {
    stage_ = Stage::Done;
    look_.stop();
}

} // namespace quelvar
