#include "desktop/display.h"

#include "os/environment.h"

namespace quelvar {

DisplayEnvironment DisplayEnvironment::FromProcess() {
    DisplayEnvironment environment;
    environment.qpaPlatform = EnvironmentVariable("QT_QPA_PLATFORM");
    return environment;
}

// Windows has one display platform, always there; nothing to probe.
DisplayProbes DisplayProbes::System() {
    return {};
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes&) {
    return {environment.qpaPlatform.empty() ? "windows" : environment.qpaPlatform, {}};
}

std::string WaylandSocketPath(const DisplayEnvironment&) {
    return {};
}

bool WindowPositionsKnown() {
    return true;
}

} // namespace quelvar
