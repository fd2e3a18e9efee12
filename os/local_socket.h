#pragma once
// Linux only: the address of a local (Unix domain) socket, for connect and bind.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace quelvar {

// The longest path a local socket's address holds beside its terminating zero.
constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

struct LocalSocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;

    const sockaddr* Get() const {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API
        return reinterpret_cast<const sockaddr*>(&address);
    }
};

// The address of the socket at the path; a path that starts with a zero byte names an
// abstract socket, whose name is all of the path's bytes. Nothing when the path is too long
// for an address.
std::optional<LocalSocketAddress> LocalSocketAt(std::string_view path);

} // namespace quelvar
