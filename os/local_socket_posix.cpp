#include "os/local_socket.h"

#include <cstring>

namespace quelvar {

std::optional<LocalSocketAddress> LocalSocketAt(std::string_view path) {
    if (path.size() > kLongestSocketPath)
        return std::nullopt;
    LocalSocketAddress socket;
    socket.address.sun_family = AF_UNIX;
    std::memcpy(socket.address.sun_path, path.data(), path.size());
    // A path's name ends at its terminating zero; an abstract name is counted exactly.
    const bool abstract = !path.empty() && path.front() == '\0';
    socket.length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 0 : 1));
    return socket;
}

} // namespace quelvar
