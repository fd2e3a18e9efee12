#include "desktop/qt_services.h"
#include "desktop/environment_change.h"

#include "text/error.h"
#include "widgets/qt_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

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

void DesktopShell::Open(const std::string& address) {
    // The result is not looked at: the desktop or the browser reports what fails.
    QDesktopServices::openUrl(AddressToUrl(address));
}

void SystemClipboard::SetText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Error(kClipboardError);
    clipboard->setText(FromCp1252(text));
}

namespace {

constexpr const char* kChangedForItself[] = {"QT_QPA_PLATFORM", "SESSION_MANAGER"};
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
