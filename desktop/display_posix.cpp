#include "desktop/display.h"

#include "os/environment.h"
#include "os/local_socket.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quelvar {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const auto end = text.find(separator, start);
        const std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Why the platform of this QT_QPA_PLATFORM entry ("name" or "name:options") can't start;
// empty when it can.
std::string Obstacle(const std::string& entry, const DisplayEnvironment& environment,
                     const DisplayProbes& probes) {
    const std::string name = entry.substr(0, entry.find(':'));
    const bool wayland = StartsWith(name, "wayland");
    if (!probes.hasPlugin(name)) {
        if (wayland)
            return "das Qt-Modul für Wayland fehlt (Paket qt6-wayland)";
        if (name == "xcb")
            return "das Qt-Modul für X11 fehlt (Paket qt6-qpa-plugins)";
        return "das Qt-Modul \"" + name + "\" fehlt";
    }
    if (name == "xcb") {
        if (environment.display.empty())
            return "für X11 ist DISPLAY nicht gesetzt";
        if (!probes.reachesX(environment.display))
            return "der X-Server \"" + environment.display + "\" antwortet nicht";
    }
    if (wayland && !environment.waylandSocketGiven) {
        const std::string socket = WaylandSocketPath(environment);
        if (socket.empty())
            return "für Wayland ist WAYLAND_DISPLAY nicht gesetzt";
        if (!probes.reachesWayland(socket))
            return "der Wayland-Server \"" + socket + "\" antwortet nicht";
    }
    return {};
}

} // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
    DisplayEnvironment environment;
    environment.display = EnvironmentVariable("DISPLAY");
    environment.waylandDisplay = EnvironmentVariable("WAYLAND_DISPLAY");
    environment.qpaPlatform = EnvironmentVariable("QT_QPA_PLATFORM");
    environment.runtimeDir = EnvironmentVariable("XDG_RUNTIME_DIR");
    environment.waylandSocketGiven = !EnvironmentVariable("WAYLAND_SOCKET").empty();
    return environment;
}

std::string WaylandSocketPath(const DisplayEnvironment& environment) {
    const std::string& name = environment.waylandDisplay;
    if (name.empty())
        return {};
    if (name.front() == '/')
        return name;
    if (environment.runtimeDir.empty())
        return {};
    return environment.runtimeDir + "/" + name;
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
    std::vector<std::string> candidates;
    if (!environment.qpaPlatform.empty()) {
        candidates = Split(environment.qpaPlatform, ';');
    } else {
        if (!environment.display.empty())
            candidates.emplace_back("xcb");
        if (!environment.waylandDisplay.empty() || environment.waylandSocketGiven)
            candidates.emplace_back("wayland");
    }
    if (candidates.empty())
        return {{},
                "Quelvar braucht eine grafische Oberfläche: weder DISPLAY noch "
                "WAYLAND_DISPLAY ist gesetzt."};
    // The first that can start; the later ones are not asked, which keeps the start short.
    DisplayChoice choice;
    std::string obstacles;
    for (const std::string& entry : candidates) {
        const std::string obstacle = Obstacle(entry, environment, probes);
        if (obstacle.empty()) {
            choice.platform = entry;
            return choice;
        }
        obstacles += (obstacles.empty() ? "" : "; ") + obstacle;
    }
    choice.error = "Quelvar kann keine grafische Oberfläche öffnen: " + obstacles + ".";
    return choice;
}

DisplayProbes DisplayProbes::System() {
    DisplayProbes probes;
    probes.hasPlugin = [](const std::string& name) {
        // The toolkit's folders and those that the environment adds.
        QStringList folders;
        const QString extra = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
        if (!extra.isEmpty())
            folders << extra;
        for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH")
                                       .split(QDir::listSeparator(), Qt::SkipEmptyParts))
            folders << path + QStringLiteral("/platforms");
        folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        // The plugin of "wayland" is the generic one; the others are named by their key.
        QStringList files{QStringLiteral("libq%1.so").arg(QString::fromStdString(name))};
        if (name == "wayland")
            files << QStringLiteral("libqwayland-generic.so")
                  << QStringLiteral("libqwayland-egl.so");
        for (const QString& folder : folders)
            for (const QString& file : files)
                if (QFileInfo(folder + QLatin1Char('/') + file).isFile())
                    return true;
        return false;
    };
    probes.reachesX = [](const std::string& display) {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const bool ok = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return ok;
    };
    probes.reachesWayland = [](const std::string& socketPath) {
        const auto address = LocalSocketAt(socketPath);
        if (!address)
            return false;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool ok = connect(fd, address->Get(), address->length) == 0;
        close(fd);
        return ok;
    };
    return probes;
}

bool WindowPositionsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace quelvar
