#pragma once
// A look at the desktop session's message bus before the toolkit connects to it.
//
// The toolkit's accessibility bridge connects to the session bus, and waits for it, while
// the first controls are built. A bus that takes connections but never answers (a stopped
// daemon) would keep the window from ever appearing. The look runs on a thread of its
// own, started first thing, so that a bus that answers costs the start nothing.
#include <chrono>
#include <memory>
#include <string>

class QObject;

namespace quelvar {

class SessionBusCheck {
public:
    // Starts looking at the bus that DBUS_SESSION_BUS_ADDRESS names (or the usual one in
    // XDG_RUNTIME_DIR).
    SessionBusCheck();
    ~SessionBusCheck();
    SessionBusCheck(const SessionBusCheck&) = delete;
    SessionBusCheck& operator=(const SessionBusCheck&) = delete;

    // False when the bus took the connection and has not answered by `deadline`; true
    // when it answered, refused, or there is none (the toolkit then gives up by itself).
    bool AnswersBy(std::chrono::steady_clock::time_point deadline) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// While the session bus hangs, the toolkit is shown none until `RestoreSessionBus` (after
// the first frame), so that the window appears; programs started later (the browser) get
// the real one. The toolkit's accessibility bridge then goes to the accessibility bus
// directly, when the desktop announces one (on the X root window) that is the user's own and
// answers; otherwise it gives up for this run: it never asks the session bus again.
void AvoidHangingSessionBus();
void RestoreSessionBus();

// Once the first frame is drawn, after RestoreSessionBus. When the session bus hung at the
// start and no accessibility bus could be taken instead, the toolkit's accessibility bridge
// has none. A thread of its own then looks at the session bus, every second for a minute
// and every ten seconds after, and once the bus answers asks it for the accessibility bus
// as the toolkit would have (whether a screen reader wants it, and where the bus is); the
// bridge then goes there and a screen reader finds the window after all. Nothing otherwise.
// The look ends with `owner`.
void FollowAccessibilityWhenBusAnswers(QObject* owner);

// Whether a bus address names the user's own bus as far as can be seen: one Unix socket
// at a path, the user's, with no link on the way and in folders that only the user or
// root can change (or that are sticky). A bus announced where others can write (a shared
// X server) is trusted only so.
bool IsOwnBusAddress(const std::string& address);

} // namespace quelvar
