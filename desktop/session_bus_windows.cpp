#include "desktop/session_bus.h"

// Windows has no session bus: nothing to look at, nothing to avoid.
namespace quelvar {

struct SessionBusCheck::State {};

SessionBusCheck::SessionBusCheck(std::chrono::milliseconds) {}
SessionBusCheck::~SessionBusCheck() = default;

bool SessionBusCheck::Answers() const {
    return true;
}

void AvoidHangingSessionBus() {}

} // namespace quelvar
