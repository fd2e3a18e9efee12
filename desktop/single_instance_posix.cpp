// The one-copy rule on Linux: a local (AF_UNIX) socket in a private folder of the user's,
// watched by the event loop, without the toolkit's network library.
#include "desktop/single_instance.h"

#include "os/environment.h"
#include "os/file_io.h"
#include "os/file_lock.h"
#include "os/local_socket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelvar {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// After a failed accept (out of descriptors), the server waits this long before it looks
// at the waiting connections again, instead of spinning on them.
constexpr int kAcceptRetryMs = 250;
constexpr int kBacklog = 16;

// A folder only this user can enter: owned by the user, no link, no rights for others.
bool IsPrivateFolder(const fs::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077U) == 0;
}

// Nothing, or a socket (the running copy's, or one left by a copy that was killed) stands
// at the name; anything else there is not ours to remove.
bool FreeForSocket(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISSOCK(info.st_mode);
}

struct Place {
    fs::path folder;
    bool make = false;       // a folder of Quelvar's own, made private when missing
    bool makeParent = false; // its parent too (the user's cache folder)
};

// Where the socket may stand, first choice first. Every start of this user goes through
// the same list and so reaches the same place: the session's runtime folder, else a
// folder of Quelvar's own in the temporary folders, else one in the user's cache folder,
// which nobody else can plant (another user may have made the name in /tmp first).
std::vector<Place> Places() {
    std::vector<Place> places;
    if (const fs::path runtime = EnvironmentVariable("XDG_RUNTIME_DIR"); runtime.is_absolute())
        places.push_back({runtime, false});
    const std::string own = "quelvar-" + std::to_string(static_cast<unsigned long>(::getuid()));
    const fs::path temporary = EnvironmentVariable("TMPDIR");
    if (temporary.is_absolute() && temporary != "/tmp")
        places.push_back({temporary / own, true});
    places.push_back({fs::path("/tmp") / own, true});
    fs::path cache = EnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.is_absolute())
        if (const fs::path home = EnvironmentVariable("HOME"); home.is_absolute())
            cache = home / ".cache";
    if (cache.is_absolute())
        places.push_back({cache / "quelvar", true, true});
    return places;
}

// A connection to the address: the socket, or -1 with errno set.
int Connect(const std::string& path) {
    const auto address = LocalSocketAt(path);
    if (!address) {
        errno = ENAMETOOLONG;
        return -1;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return -1;
    if (::connect(fd.Get(), address->Get(), address->length) != 0)
        return -1;
    return fd.Release();
}

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Sends the request and waits for the answer; true when the running copy took it.
bool Ask(int fd, const std::string& request, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, MsLeft(deadline)) <= 0)
            return false;
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
    // All is said: the running copy need not wait for more.
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < kShowAnswer.size()) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, MsLeft(deadline)) <= 0)
            return false;
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (n > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer == kShowAnswer;
}

} // namespace

// The running copy's side: the listening socket, the starts it serves now, and a watch on
// the socket's folder, so that a socket someone removed is made again.
class SingleInstance::Server : public QObject {
public:
    explicit Server(SingleInstance& owner) : owner_(owner) {
        retryAccept_.setSingleShot(true);
        retryAccept_.setInterval(kAcceptRetryMs);
        connect(&retryAccept_, &QTimer::timeout, this, [this] { ResumeAccepting(); });
    }
    ~Server() override { Close(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens at the owner's address; a socket left by a copy that was killed is
    // replaced.
    bool Listen() {
        const std::string& path = owner_.address_;
        const auto address = LocalSocketAt(path);
        if (!address || !FreeForSocket(path))
            return false;
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.Get() < 0)
            return false;
        ::unlink(path.c_str());
        if (::bind(fd.Get(), address->Get(), address->length) != 0 ||
            ::listen(fd.Get(), kBacklog) != 0)
            return false;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return false;
        socketId_ = {info.st_dev, info.st_ino};
        listening_.Reset(fd.Release());
        accept_ = std::make_unique<QSocketNotifier>(listening_.Get(), QSocketNotifier::Read);
        connect(accept_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
        Watch();
        return true;
    }

    bool Listening() const { return listening_.Get() >= 0; }

private:
    struct SocketId {
        dev_t device = 0;
        ino_t inode = 0;
    };

    // One later start being served: what it sent so far, dropped when silent too long. A
    // child of the server, so that one dropped but not yet deleted goes with it.
    class Client : public QObject {
    public:
        Client(Server& server, int fd)
            : QObject(&server), server_(server), fd_(fd), readable_(fd, QSocketNotifier::Read) {
            connect(&readable_, &QSocketNotifier::activated, this, [this] { Read(); });
            silent_.setSingleShot(true);
            connect(&silent_, &QTimer::timeout, this, [this] { Finish(); });
            silent_.start(server_.owner_.limits_.silentMs);
        }
        void Stop() {
            readable_.setEnabled(false);
            silent_.stop();
            fd_.Reset();
        }

    private:
        void Read() {
            char buffer[256];
            const ssize_t n = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n <= 0) {
                // The start has said all; one that sent no request line is dropped.
                Finish();
                return;
            }
            received_.append(buffer, static_cast<std::size_t>(n));
            if (!answered_) {
                const auto end = received_.find('\n');
                if (end == std::string::npos) {
                    if (received_.size() > kLongestRequest)
                        server_.Drop(this);
                    return;
                }
                if (end > kLongestRequest ||
                    !ParseShowRequest({received_.data(), end}, activationToken_)) {
                    server_.Drop(this);
                    return;
                }
                // Answered at once: a start that knows no startup line waits for the
                // answer, and ends once it has it.
                ::send(fd_.Get(), kShowAnswer.data(), kShowAnswer.size(),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
                answered_ = true;
                received_.erase(0, end + 1);
            }
            const auto end = received_.find('\n');
            if (end != std::string::npos) {
                ParseStartupLine({received_.data(), end}, startupId_);
                Finish();
            } else if (received_.size() > kLongestRequest) {
                Finish();
            }
        }

        // The window is shown once the request is complete, or the start went silent
        // after its first line; a start without a request line shows nothing.
        void Finish() {
            if (answered_)
                emit server_.owner_.ShowRequested(QString::fromUtf8(activationToken_),
                                                  QString::fromUtf8(startupId_));
            answered_ = false;
            server_.Drop(this);
        }

    private:
        Server& server_;
        UniqueFd fd_;
        QSocketNotifier readable_;
        QTimer silent_;
        std::string received_;
        bool answered_ = false;
        std::string activationToken_;
        std::string startupId_;
    };

    void Accept() {
        while (Listening() && static_cast<int>(clients_.size()) < owner_.limits_.mostClients) {
            const int fd =
                ::accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                clients_.push_back(new Client(*this, fd));
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the server stays and tries again shortly.
                accept_->setEnabled(false);
                retryAccept_.start();
            }
            return;
        }
        // As many as are served at once: the others wait in the queue for their turn.
        if (Listening())
            accept_->setEnabled(false);
    }

    void ResumeAccepting() {
        if (Listening() && !retryAccept_.isActive() &&
            static_cast<int>(clients_.size()) < owner_.limits_.mostClients)
            accept_->setEnabled(true);
    }

    void Drop(Client* client) {
        const auto it = std::find(clients_.begin(), clients_.end(), client);
        if (it == clients_.end())
            return;
        clients_.erase(it);
        client->Stop();
        client->deleteLater();
        ResumeAccepting();
    }

    // Watches the socket's folder: when the socket or its folder goes (a clean-up of the
    // temporary folder), the server listens again.
    void Watch() {
        watch_.reset();
        watchFd_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        const fs::path folder = fs::path(owner_.address_).parent_path();
        if (watchFd_.Get() < 0 || ::inotify_add_watch(watchFd_.Get(), folder.c_str(),
                                                      IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF |
                                                          IN_MOVE_SELF | IN_ONLYDIR) < 0) {
            watchFd_.Reset();
            return;
        }
        watch_ = std::make_unique<QSocketNotifier>(watchFd_.Get(), QSocketNotifier::Read);
        connect(watch_.get(), &QSocketNotifier::activated, this, [this] { Changed(); });
    }

    void Changed() {
        alignas(inotify_event) char events[4096];
        while (::read(watchFd_.Get(), events, sizeof events) > 0) {
        }
        if (SocketStillOurs())
            return;
        // Not from within the watch's own notice: listening again replaces the watch.
        QTimer::singleShot(0, this, [this] { ListenAgain(); });
    }

    bool SocketStillOurs() const {
        struct stat info {};
        return ::lstat(owner_.address_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
               info.st_dev == socketId_.device && info.st_ino == socketId_.inode;
    }

    void StopListening() {
        watch_.reset();
        watchFd_.Reset();
        accept_.reset();
        retryAccept_.stop();
        listening_.Reset();
    }

    void ListenAgain() {
        if (!Listening() || SocketStillOurs())
            return;
        StopListening();
        // The folder comes back if it was one of Quelvar's own; a copy that took the
        // address in the meantime keeps it.
        const fs::path folder = fs::path(owner_.address_).parent_path();
        ::mkdir(folder.c_str(), 0700);
        if (!IsPrivateFolder(folder))
            return;
        if (const int other = Connect(owner_.address_); other >= 0) {
            ::close(other);
            return;
        }
        Listen();
    }

    void Close() {
        const bool ours = Listening() && SocketStillOurs();
        StopListening();
        if (ours)
            ::unlink(owner_.address_.c_str());
        for (Client* client : clients_) {
            client->Stop();
            delete client;
        }
        clients_.clear();
    }

    SingleInstance& owner_;
    UniqueFd listening_;
    SocketId socketId_;
    std::unique_ptr<QSocketNotifier> accept_;
    QTimer retryAccept_;
    UniqueFd watchFd_;
    std::unique_ptr<QSocketNotifier> watch_;
    std::vector<Client*> clients_;
};

SingleInstance::Server* SingleInstance::NewServer(SingleInstance& owner) {
    return new Server(owner);
}

void SingleInstance::ServerDeleter::operator()(Server* server) const {
    delete server;
}

std::string SingleInstance::DefaultAddress() {
    const std::string name =
        "quelvar-" +
        DisplayKey(EnvironmentVariable("DISPLAY"), EnvironmentVariable("WAYLAND_DISPLAY"),
                   EnvironmentVariable("QT_QPA_PLATFORM")) +
        ".socket";
    for (const Place& place : Places()) {
        if (place.makeParent) {
            // The cache folder is made as the desktop's rules say: private.
            std::error_code ignored;
            const fs::path parent = place.folder.parent_path();
            if (!fs::exists(parent, ignored) && fs::create_directories(parent, ignored))
                ::chmod(parent.c_str(), 0700);
        }
        if (place.make)
            ::mkdir(place.folder.c_str(), 0700);
        if (!IsPrivateFolder(place.folder))
            continue;
        const fs::path path = place.folder / name;
        if (path.native().size() <= kLongestSocketPath && FreeForSocket(path))
            return path.string();
    }
    return {};
}

bool SingleInstance::Listening() const {
    return server_->Listening();
}

SingleInstance::Start SingleInstance::Claim(const std::string& activationToken) {
    if (address_.empty())
        return Start::Alone;
    // Two copies started at the same moment do not both take the socket. A starter that
    // holds the lock and was stopped keeps the next start waiting only a while; then it
    // goes on without the lock. The lock goes with the process.
    UniqueFd lock =
        LockExclusive(address_ + ".lock", std::chrono::milliseconds(limits_.lockWaitMs));
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        const int fd = Connect(address_);
        if (fd >= 0) {
            UniqueFd running(fd);
            lock.Close();
            return Ask(fd, ShowRequest(activationToken, startupId_), deadline) ? Start::HandedOver
                                                                               : Start::NoAnswer;
        }
        if (errno != EAGAIN)
            break;
        // A running copy whose queue is full: it is serving other starts.
        if (Clock::now() >= deadline)
            return Start::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Nobody listens: a socket left over by a copy that was killed is taken over.
    return server_->Listen() ? Start::First : Start::Alone;
}

} // namespace quelvar
