#include "desktop/qt_services.h"
#include "desktop/environment_change.h"

#include "widgets/qt_text.h"

#include <cstdlib>

#include <time.h>

namespace quelvar {

std::uint32_t CounterSeed::Seed() {
    timespec counter{};
    clock_gettime(CLOCK_MONOTONIC, &counter);
    const auto nanoseconds = static_cast<std::uint64_t>(counter.tv_sec) * 1000000000u +
                             static_cast<std::uint64_t>(counter.tv_nsec);
    return static_cast<std::uint32_t>(nanoseconds);
}

QUrl AddressToUrl(const std::string& address) {
    return QUrl(FromCp1252(address), QUrl::TolerantMode);
}

namespace {

// The session bus is the one that hangs, hidden from the toolkit while it starts.
constexpr const char* kChangedForItself[] = {"QT_QPA_PLATFORM", "SESSION_MANAGER",
                                             "DBUS_SESSION_BUS_ADDRESS"};
constexpr const char* kUsedOnce[] = {"DESKTOP_AUTOSTART_ID", "DESKTOP_STARTUP_ID",
                                     "XDG_ACTIVATION_TOKEN"};

} // namespace

StartedProgramsEnvironment::StartedProgramsEnvironment() {
    for (const char* name : kChangedForItself) {
        const char* value = std::getenv(name);
        given_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

void StartedProgramsEnvironment::GiveBack() const {
    for (const auto& [name, value] : given_)
        SetEnvironmentWhileToolkitRuns(name, value);
    for (const char* name : kUsedOnce)
        SetEnvironmentWhileToolkitRuns(name, std::nullopt);
}

} // namespace quelvar
