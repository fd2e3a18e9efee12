#include "desktop/session_bus.h"

#include "os/environment.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QtGlobal>
// The toolkit's own view of its platform: how its accessibility bridge is reached (see
// StartBridgeWhereToldBy and StartBridgeOn).
#include <QtGui/private/dbusconnection_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>

namespace quelvar {

struct SessionBusCheck::State {
    std::mutex mutex;
    std::condition_variable decided;
    bool done = false;
    bool answers = true;
};

namespace {

// How long the look itself goes on before it gives up, on its own thread; the program
// decides much earlier and never waits for this.
constexpr int kGiveUpMs = 60000;
// How long the accessibility bus may take to answer, when the session bus has not; one that
// works answers within milliseconds.
constexpr int kAccessibilityBusPatienceMs = 500;

// A value of a bus address, with its %xx escapes undone.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One key=value pair of a Unix-socket bus address, its value with the escapes undone; a
// pair without "=" has no value.
struct AddressPair {
    std::string key;
    std::optional<std::string> value;
};

// The pairs of one "unix:" address, after the transport's name.
std::vector<AddressPair> UnixAddressPairs(const std::string& address) {
    std::vector<AddressPair> pairs;
    std::size_t at = 5;
    while (at < address.size()) {
        const std::size_t next = std::min(address.find(',', at), address.size());
        const std::string pair = address.substr(at, next - at);
        at = next + 1;
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos)
            pairs.push_back({pair, std::nullopt});
        else
            pairs.push_back({pair.substr(0, equals), Unescape(pair.substr(equals + 1))});
    }
    return pairs;
}

// The socket of the first Unix-socket address in a bus address list; the abstract ones
// begin with a NUL byte. None for other transports, which the toolkit handles alone.
std::optional<std::string> UnixSocketOf(const std::string& addresses) {
    std::size_t start = 0;
    while (start < addresses.size()) {
        const std::size_t end = std::min(addresses.find(';', start), addresses.size());
        const std::string address = addresses.substr(start, end - start);
        start = end + 1;
        if (address.rfind("unix:", 0) != 0)
            continue;
        for (const AddressPair& pair : UnixAddressPairs(address)) {
            if (!pair.value)
                continue;
            if (pair.key == "path")
                return pair.value;
            if (pair.key == "abstract")
                return std::string(1, '\0') + *pair.value;
        }
    }
    return std::nullopt;
}

enum class Handshake { Answered, Silent, Unreachable };

// Connects and starts the bus's handshake: whether the bus answers (accepting or refusing)
// within `timeoutMs`, stays silent, or can't be reached at all.
Handshake TryHandshake(const std::string& socketPath, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return Handshake::Unreachable;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    // Without blocking: a bus that takes no connections any more (its queue of them full,
    // as after many looks at a stopped daemon) is silent, and never holds the look.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Handshake::Unreachable;
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath.size() +
                               (socketPath.front() == '\0' ? 0 : 1));
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const bool full = errno == EAGAIN;
        close(fd);
        return full ? Handshake::Silent : Handshake::Unreachable;
    }
    // The handshake's first line: authentication by the connection's own user id.
    std::string uid = std::to_string(getuid());
    std::string hex;
    for (const char c : uid) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
    Handshake result = Handshake::Unreachable; // a closed connection fails at once
    if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size())) {
        pollfd watch{fd, POLLIN, 0};
        result = poll(&watch, 1, timeoutMs) > 0 ? Handshake::Answered : Handshake::Silent;
    }
    close(fd);
    return result;
}

// True when the bus answers at all, or can't be reached (nothing to wait for: the toolkit
// fails at once as well).
bool BusAnswers(const std::string& socketPath) {
    return TryHandshake(socketPath, kGiveUpMs) != Handshake::Silent;
}

// The accessibility bus that the desktop's launcher announces on the X root window
// (AT_SPI_BUS), as it stands there; empty when there is none.
std::string AnnouncedAccessibilityBus() {
    const std::string display = EnvironmentVariable("DISPLAY");
    if (display.empty())
        return {};
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    std::string address;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screen && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
        static constexpr char kName[] = "AT_SPI_BUS";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE && roots.rem > 0) {
            // Up to 4 KiB, far more than any bus address.
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, roots.data->root, atom->atom, XCB_ATOM_STRING,
                                 0, 1024),
                nullptr);
            if (property != nullptr && property->format == 8 && property->bytes_after == 0)
                address.assign(static_cast<const char*>(xcb_get_property_value(property)),
                               static_cast<std::size_t>(xcb_get_property_value_length(property)));
            std::free(property); // NOLINT(cppcoreguidelines-no-malloc): xcb's replies
        }
        std::free(atom); // NOLINT(cppcoreguidelines-no-malloc): xcb's replies
    }
    xcb_disconnect(connection);
    return address;
}

// A folder that nobody but the user (and root) can change: owned by one of them, and
// writable by others only with the sticky bit, under which nobody moves another's entries.
bool FolderKept(const struct stat& info) {
    if (!S_ISDIR(info.st_mode) || (info.st_uid != getuid() && info.st_uid != 0))
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

} // namespace

bool IsOwnBusAddress(const std::string& address) {
    // One Unix-socket address with a path and perhaps the bus's guid; no list, no other
    // transport, no abstract name (anyone may take one, there is no owner to look at).
    if (address.rfind("unix:", 0) != 0 || address.find(';') != std::string::npos)
        return false;
    std::string path;
    for (const AddressPair& pair : UnixAddressPairs(address)) {
        if (!pair.value || (pair.key != "path" && pair.key != "guid"))
            return false;
        if (pair.key == "path")
            path = *pair.value;
    }
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    // The socket itself, the user's; no link on the way, no "." or "..".
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return false;
    std::string folder = path;
    while (folder.size() > 1) {
        const std::size_t slash = folder.rfind('/');
        const std::string name = folder.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return false;
        folder.resize(slash == 0 ? 1 : slash);
        if (lstat(folder.c_str(), &info) != 0 || !FolderKept(info))
            return false;
    }
    return true;
}

namespace {

std::optional<std::string>& SavedAddress() {
    static std::optional<std::string> saved;
    return saved;
}

// Whether AT_SPI_BUS_ADDRESS is ours, to be taken back with the session bus.
bool& AccessibilityBusGiven() {
    static bool given = false;
    return given;
}

// The session bus the toolkit was not shown, when its accessibility bridge got no bus
// instead: the one to look at until it answers.
std::optional<std::string>& BridgeLeftWithout() {
    static std::optional<std::string> address;
    return address;
}

// The toolkit's bridge, as far as this program may reach into it: only with the toolkit it
// was built against, whose insides it knows, and only while the bridge is not running.
QSpiAccessibleBridge* IdleBridge() {
    if (QAccessible::isActive() || std::strcmp(qVersion(), QT_VERSION_STR) != 0)
        return nullptr;
    QSpiAccessibleBridge* bridge = QSpiAccessibleBridge::instance();
    if (bridge == nullptr || bridge->metaObject()->indexOfSlot("enabledChanged(bool)") < 0)
        return nullptr;
    return bridge;
}

// Starts the bridge on the accessibility bus it is connected to ("a11y"), if any.
void EnableBridge(QSpiAccessibleBridge* bridge) {
    if (QDBusConnection(QStringLiteral("a11y")).isConnected())
        QMetaObject::invokeMethod(bridge, "enabledChanged", Q_ARG(bool, true));
}

// The toolkit's bridge connects at once to an accessibility bus named in
// AT_SPI_BUS_ADDRESS, but tells itself to start before it listens, and so stays off (later
// toolkit versions look again once the event loop runs). The same look, once the event loop
// runs.
void StartBridgeWhereToldBy() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (QSpiAccessibleBridge* bridge = IdleBridge())
            EnableBridge(bridge);
    });
}

} // namespace

SessionBusCheck::SessionBusCheck() : state_(std::make_shared<State>()) {
    std::string addresses = EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (addresses.empty() && !EnvironmentVariable("XDG_RUNTIME_DIR").empty())
        addresses = "unix:path=" + EnvironmentVariable("XDG_RUNTIME_DIR") + "/bus";
    const std::optional<std::string> socketPath = UnixSocketOf(addresses);
    if (!socketPath) {
        state_->done = true;
        return;
    }
    // Detached: a bus that never answers must not hold the program when it ends.
    std::thread([state = state_, path = *socketPath] {
        const bool answers = BusAnswers(path);
        {
            const std::lock_guard lock(state->mutex);
            state->answers = answers;
            state->done = true;
        }
        state->decided.notify_all();
    }).detach();
}

SessionBusCheck::~SessionBusCheck() = default;

bool SessionBusCheck::AnswersBy(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(state_->mutex);
    if (!state_->decided.wait_until(lock, deadline, [this] { return state_->done; }))
        return false;
    return state_->answers;
}

void AvoidHangingSessionBus() {
    SavedAddress() = EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // An address that fails at once.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/", 1);
    // Screen readers keep working without the session bus through the accessibility bus,
    // when the desktop announces one that is the user's own and answers; its own daemon
    // seldom hangs with the session bus, and a hanging one is left alone as well.
    if (!EnvironmentVariable("AT_SPI_BUS_ADDRESS").empty())
        return;
    const std::string accessibilityBus = AnnouncedAccessibilityBus();
    const std::optional<std::string> socketPath = UnixSocketOf(accessibilityBus);
    if (!socketPath || !IsOwnBusAddress(accessibilityBus) ||
        TryHandshake(*socketPath, kAccessibilityBusPatienceMs) != Handshake::Answered) {
        BridgeLeftWithout() = *SavedAddress();
        return;
    }
    setenv("AT_SPI_BUS_ADDRESS", accessibilityBus.c_str(), 1);
    AccessibilityBusGiven() = true;
    // Once the application object exists.
    qAddPreRoutine(StartBridgeWhereToldBy);
}

void RestoreSessionBus() {
    std::optional<std::string>& saved = SavedAddress();
    if (!saved)
        return;
    if (saved->empty())
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    saved.reset();
    if (AccessibilityBusGiven())
        unsetenv("AT_SPI_BUS_ADDRESS");
    AccessibilityBusGiven() = false;
}

namespace {

// How long the look at a bus that has not answered waits for its handshake, and how long
// each question to a bus that has answered may take.
constexpr int kLookMs = 1000;
constexpr int kQuestionMs = 2000;

// The bridge's link to its buses, a member it keeps to itself; this program reaches it
// only with the toolkit it was built against (StartBridgeOn checks the version).
using BridgeConnectionMember = DBusConnection* QSpiAccessibleBridge::*;
struct BridgeConnectionTag {};
BridgeConnectionMember MemberOf(BridgeConnectionTag);
template <BridgeConnectionMember Member>
struct BridgeConnectionAccess {
    friend BridgeConnectionMember MemberOf(BridgeConnectionTag) { return Member; }
};
// An explicit instantiation may name a private member.
template struct BridgeConnectionAccess<&QSpiAccessibleBridge::dbusConnection>;

// Asks the session bus at `address` where the accessibility bus is, when a screen reader
// wants it (or QT_LINUX_ACCESSIBILITY_ALWAYS_ON says so, as to the toolkit); empty
// otherwise or when the bus does not answer in time.
QString AccessibilityBusAt(const QString& address) {
    const QString name = QStringLiteral("quelvar-session-after-pause");
    QString found;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        const auto ask = [&bus](const QString& interface, const QString& member,
                                const QVariantList& arguments) {
            QDBusMessage question = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), interface,
                member);
            question.setArguments(arguments);
            const QDBusMessage reply = bus.call(question, QDBus::Block, kQuestionMs);
            return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                       ? reply.arguments().constFirst()
                       : QVariant();
        };
        const auto status = [&ask](const char* property) {
            return qvariant_cast<QDBusVariant>(
                       ask(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                           {QStringLiteral("org.a11y.Status"), QString::fromLatin1(property)}))
                .variant()
                .toBool();
        };
        if (bus.isConnected() && (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
                                  status("ScreenReaderEnabled") || status("IsEnabled")))
            found = ask(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), {}).toString();
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

// Sends the toolkit's bridge, which found no bus at the start, to the accessibility bus at
// `address`, as it goes there itself when it starts with a bus that answers.
void StartBridgeOn(const QString& address) {
    QSpiAccessibleBridge* bridge = IdleBridge();
    // Only as the QObject it is: the link's own class is not exported by the toolkit.
    QObject* link = bridge != nullptr ? bridge->*MemberOf(BridgeConnectionTag {}) : nullptr;
    if (link == nullptr || link->metaObject()->indexOfSlot("connectA11yBus(QString)") < 0)
        return;
    QMetaObject::invokeMethod(link, "connectA11yBus", Q_ARG(QString, address));
    EnableBridge(bridge);
}

// The look at the session bus, on a thread of its own that ends with the object.
class AccessibilityFollower : public QObject {
public:
    AccessibilityFollower(QObject* owner, std::string socketPath, const QString& address)
        : QObject(owner) {
        thread_ = std::thread([this, socketPath = std::move(socketPath), address] {
            Follow(socketPath, address);
        });
    }
    ~AccessibilityFollower() override {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    AccessibilityFollower(const AccessibilityFollower&) = delete;
    AccessibilityFollower& operator=(const AccessibilityFollower&) = delete;

private:
    void Follow(const std::string& socketPath, const QString& address) {
        for (int look = 0; TryHandshake(socketPath, kLookMs) != Handshake::Answered; ++look) {
            std::unique_lock lock(mutex_);
            const auto pause = look < 60 ? std::chrono::seconds(1) : std::chrono::seconds(10);
            if (wake_.wait_for(lock, pause, [this] { return stop_; }))
                return;
        }
        const QString accessibilityBus = AccessibilityBusAt(address);
        if (!accessibilityBus.isEmpty())
            QMetaObject::invokeMethod(
                this, [accessibilityBus] { StartBridgeOn(accessibilityBus); },
                Qt::QueuedConnection);
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace

void FollowAccessibilityWhenBusAnswers(QObject* owner) {
    std::optional<std::string>& left = BridgeLeftWithout();
    if (!left)
        return;
    const std::string address = *left;
    left.reset();
    const std::optional<std::string> socketPath = UnixSocketOf(address);
    if (!socketPath || QAccessible::isActive())
        return;
    new AccessibilityFollower(owner, *socketPath, QString::fromStdString(address));
}

} // namespace quelvar
