#include "desktop/session_bus.h"

#include "desktop/environment_change.h"
#include "os/environment.h"
#include "os/local_socket.h"
#include "text/hex.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace quelvar {

struct SessionBusCheck::State {
    std::mutex mutex;
    std::condition_variable decided;
    bool done = false;
    bool answers = true;
    // Written to by the end of the check, to end a look that still waits.
    std::array<int, 2> wake{-1, -1};
    std::thread look;
};

namespace {

using Clock = std::chrono::steady_clock;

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
        // The key=value pairs after the transport's name.
        std::size_t at = 5;
        while (at < address.size()) {
            const std::size_t next = std::min(address.find(',', at), address.size());
            const std::string pair = address.substr(at, next - at);
            at = next + 1;
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = pair.substr(0, equals);
            if (key == "path")
                return Unescape(pair.substr(equals + 1));
            if (key == "abstract")
                return std::string(1, '\0') + Unescape(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

enum class Handshake { Answered, Silent, Unreachable };

// Connects and starts the bus's handshake: whether the bus answers (a whole line, accepting
// or refusing) by `deadline`, stays silent (or stops in the middle of its line), or can't
// be reached at all. A byte on `wake` ends the look early, as silent.
Handshake TryHandshake(const std::string& socketPath, Clock::time_point deadline, int wake) {
    const auto address = socketPath.empty() ? std::nullopt : LocalSocketAt(socketPath);
    if (!address)
        return Handshake::Unreachable;
    // Without blocking: a bus that takes no connections any more (its queue of them full,
    // as after many looks at a stopped daemon) is silent, and never holds the look.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Handshake::Unreachable;
    if (connect(fd, address->Get(), address->length) != 0) {
        const bool full = errno == EAGAIN;
        close(fd);
        return full ? Handshake::Silent : Handshake::Unreachable;
    }
    // The handshake's first line: authentication by the connection's own user id.
    const std::string uid = std::to_string(getuid());
    std::string hex;
    for (const char c : uid)
        hex += HexByte(static_cast<unsigned char>(c));
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
    if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size())) {
        close(fd);
        return Handshake::Unreachable; // a closed connection fails at once
    }
    // The answer's line: the toolkit's bus library waits for all of it, so a bus that
    // stops in the middle of it hangs the toolkit as well as one that never starts it.
    Handshake result = Handshake::Silent;
    char last = 0;
    while (result == Handshake::Silent) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        std::array<pollfd, 2> watch{pollfd{fd, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
        if (poll(watch.data(), watch.size(), static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watch[1].revents != 0)
            break;
        if (watch[0].revents == 0)
            continue;
        std::array<char, 256> answer{};
        const ssize_t got = recv(fd, answer.data(), answer.size(), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            result = Handshake::Unreachable; // hung up: the toolkit fails at once too
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (last == '\r' && answer[static_cast<std::size_t>(i)] == '\n')
                result = Handshake::Answered;
            last = answer[static_cast<std::size_t>(i)];
        }
    }
    close(fd);
    return result;
}

} // namespace

SessionBusCheck::SessionBusCheck(std::chrono::milliseconds patience)
    : state_(std::make_shared<State>()) {
    const Clock::time_point deadline = Clock::now() + patience;
    std::string addresses = EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (addresses.empty() && !EnvironmentVariable("XDG_RUNTIME_DIR").empty())
        addresses = "unix:path=" + EnvironmentVariable("XDG_RUNTIME_DIR") + "/bus";
    const std::optional<std::string> socketPath = UnixSocketOf(addresses);
    if (!socketPath || pipe2(state_->wake.data(), O_CLOEXEC) != 0) {
        state_->done = true;
        return;
    }
    try {
        state_->look = std::thread([state = state_.get(), path = *socketPath, deadline] {
            const bool answers = TryHandshake(path, deadline, state->wake[0]) != Handshake::Silent;
            {
                const std::lock_guard lock(state->mutex);
                state->answers = answers;
                state->done = true;
            }
            state->decided.notify_all();
        });
    } catch (const std::system_error&) {
        state_->done = true; // no thread to be had: the start does not wait for the bus
    }
}

SessionBusCheck::~SessionBusCheck() {
    if (!state_)
        return;
    if (state_->look.joinable()) {
        const char stop = 0;
        (void)!write(state_->wake[1], &stop, 1);
        state_->look.join();
    }
    for (const int fd : state_->wake)
        if (fd >= 0)
            close(fd);
}

bool SessionBusCheck::Answers() const {
    std::unique_lock lock(state_->mutex);
    state_->decided.wait(lock, [this] { return state_->done; });
    return state_->answers;
}

void AvoidHangingSessionBus() {
    // An address that fails at once.
    SetEnvironmentBeforeToolkit("DBUS_SESSION_BUS_ADDRESS", "unix:path=/");
}

} // namespace quelvar
