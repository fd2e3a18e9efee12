#pragma once
// A look at the desktop session's message bus before the toolkit connects to it.
//
// The toolkit's accessibility bridge connects to the session bus, and waits for it, while
// the first controls are built. A bus that takes connections but never answers (a stopped
// daemon) would keep the window from ever appearing. The look runs on a thread of its
// own, started first thing, so that a bus that answers costs the start nothing.
#include <chrono>
#include <memory>

namespace quelvar {

class SessionBusCheck {
public:
    // Starts looking at the bus that DBUS_SESSION_BUS_ADDRESS names (or the usual one in
    // XDG_RUNTIME_DIR), for `patience` at most: then the look ends by itself.
    explicit SessionBusCheck(std::chrono::milliseconds patience);
    // Ends the look at once, if it still goes on, and waits for its thread: no look
    // outlives the check.
    ~SessionBusCheck();
    SessionBusCheck(const SessionBusCheck&) = delete;
    SessionBusCheck& operator=(const SessionBusCheck&) = delete;

    // Waits for the look. False when the bus took the connection and did not finish its
    // first answer within the patience; true when it answered, refused, or there is none
    // (the toolkit then gives up by itself).
    bool Answers() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// While the session bus hangs, the toolkit is shown none, so that the window appears;
// programs started later (the browser) get the real one back after the first frame
// (`StartedProgramsEnvironment`). The toolkit's accessibility bridge asks the session bus for the
// accessibility bus once, while the first controls are built, and never again: screen
// readers do not reach the window in such a run.
void AvoidHangingSessionBus();

} // namespace quelvar
