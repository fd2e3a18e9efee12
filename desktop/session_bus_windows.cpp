#include "desktop/session_bus.h"

// Windows has no session bus: nothing to look at, nothing to avoid.
namespace quelvar {

struct SessionBusCheck::State {};

SessionBusCheck::SessionBusCheck() = default;
SessionBusCheck::~SessionBusCheck() = default;

bool SessionBusCheck::AnswersBy(std::chrono::steady_clock::time_point) const { return true; }

void AvoidHangingSessionBus() {}
void RestoreSessionBus() {}
void FollowAccessibilityWhenBusAnswers(QObject*) {}

bool IsOwnBusAddress(const std::string&) { return false; }

} // namespace quelvar
