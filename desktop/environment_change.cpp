#include "desktop/environment_change.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace quelvar {
namespace {

void Change(const char* name, const std::optional<std::string>& value) {
    // The toolkit's own calls: they take its lock, and they work on every system.
    if (value)
        qputenv(name, QByteArray::fromStdString(*value));
    else
        qunsetenv(name);
}

void RequireNoToolkit(const char* name) {
    if (QCoreApplication::instance() != nullptr)
        qFatal("The environment variable %s was changed after the toolkit started", name);
}

} // namespace

void SetEnvironmentBeforeToolkit(const char* name, const std::string& value) {
    RequireNoToolkit(name);
    Change(name, value);
}

void UnsetEnvironmentBeforeToolkit(const char* name) {
    RequireNoToolkit(name);
    Change(name, std::nullopt);
}

void SetEnvironmentWhileToolkitRuns(const char* name, const std::optional<std::string>& value) {
    // None of these is read again by the toolkit once it runs, but the token, which its
    // Wayland plug-in takes from here when the window is activated.
    static constexpr const char* kAllowed[] = {
        "XDG_ACTIVATION_TOKEN",
        // Given back to the programs started later as the desktop gave them, or not passed
        // on (the launch's identifiers, which are used once).
        "DBUS_SESSION_BUS_ADDRESS",
        "QT_QPA_PLATFORM",
        "SESSION_MANAGER",
        "DESKTOP_AUTOSTART_ID",
        "DESKTOP_STARTUP_ID",
    };
    const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed),
                                     [name](const char* a) { return std::strcmp(name, a) == 0; });
    const QCoreApplication* application = QCoreApplication::instance();
    if (!allowed || application == nullptr || QThread::currentThread() != application->thread())
        qFatal("The environment variable %s was changed while the toolkit runs", name);
    Change(name, value);
}

} // namespace quelvar
