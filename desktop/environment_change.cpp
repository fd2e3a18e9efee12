#include "desktop/environment_change.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cstring>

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
    const bool allowed = std::strcmp(name, "XDG_ACTIVATION_TOKEN") == 0 ||
                         std::strcmp(name, "DBUS_SESSION_BUS_ADDRESS") == 0;
    const QCoreApplication* application = QCoreApplication::instance();
    if (!allowed || application == nullptr || QThread::currentThread() != application->thread())
        qFatal("The environment variable %s was changed while the toolkit runs", name);
    Change(name, value);
}

} // namespace quelvar
