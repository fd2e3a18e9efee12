#include "mainwindow/single_instance.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QWidget>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 10000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The display this copy shows its window on, as a file-name part: ":0.0" and ":0" are one
// display (the screen number after the dot does not count).
std::string DisplayKey() {
    std::string display = Environment("DISPLAY");
    std::string kind = "x11";
    if (display.empty()) {
        display = Environment("WAYLAND_DISPLAY");
        kind = "wayland";
    }
    if (display.empty()) {
        display = Environment("QT_QPA_PLATFORM");
        kind = "qpa";
    }
    const auto colon = display.rfind(':');
    const auto dot = display.rfind('.');
    if (kind == "x11" && colon != std::string::npos && dot != std::string::npos && dot > colon)
        display.erase(dot);
    std::string key = kind + "-";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : display) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.')
            key += c;
        else {
            key += '_';
            key += kHex[byte >> 4U];
            key += kHex[byte & 0xFU];
        }
    }
    return key;
}

// A folder only this user can enter: owned by the user, no link, no rights for others.
bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077U) == 0;
}

std::filesystem::path RuntimeFolder() {
    std::filesystem::path runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.is_absolute() && IsPrivateFolder(runtime))
        return runtime;
    // Without a runtime folder: a folder of the user's own in the temporary folder, made
    // private; one that someone else made or opened up is not used.
    std::filesystem::path temporary = Environment("TMPDIR");
    if (!temporary.is_absolute())
        temporary = "/tmp";
    const std::filesystem::path folder =
        temporary / ("quelvar-" + std::to_string(static_cast<unsigned long>(::getuid())));
    ::mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

// Holds an exclusive lock on a file beside the socket, so that two copies started at the
// same moment do not both take the socket. The lock goes with the process.
class StartLock {
public:
    explicit StartLock(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~StartLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_;
};

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Serve);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

std::filesystem::path SingleInstance::SocketPath() {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty())
        return {};
    return folder / ("quelvar-" + DisplayKey() + ".socket");
}

SingleInstance::Start SingleInstance::Claim() {
    const std::filesystem::path path = SocketPath();
    if (path.empty())
        return Start::Alone;
    const QString name = QString::fromStdString(path.string());
    StartLock lock(path.string() + ".lock");

    QLocalSocket running;
    running.connectToServer(name);
    if (running.waitForConnected(kConnectMs)) {
        running.write(kShowRequest);
        running.waitForBytesWritten(kConnectMs);
        QByteArray answer;
        while (!answer.contains('\n') && running.waitForReadyRead(kAnswerMs))
            answer += running.read(16);
        return answer == QByteArray(kShowAnswer) ? Start::HandedOver : Start::NoAnswer;
    }
    // Nobody listens: a socket file left over by a copy that was killed is taken over.
    QLocalServer::removeServer(name);
    return server_.listen(name) ? Start::First : Start::Alone;
}

void SingleInstance::Serve() {
    while (QLocalSocket* client = server_.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            constexpr qint64 kLongest = 64;
            if (!client->canReadLine()) {
                if (client->bytesAvailable() > kLongest)
                    client->disconnectFromServer();
                return;
            }
            if (client->readLine(kLongest) == QByteArray(kShowRequest)) {
                emit ShowRequested();
                client->write(kShowAnswer);
                client->flush();
            }
            client->disconnectFromServer();
        });
    }
}

void BringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace quelvar
