#pragma once
// What the file helpers (file_io.cpp) take from the system's own file
// (file_io_posix.cpp, file_io_windows.cpp).
#include "os/file_io.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace quelvar {

// Fills the bytes from the system's random source (or, without one, with bytes of this
// process's own that no other process repeats).
void RandomBytes(unsigned char* bytes, std::size_t count);
// Creates and opens a new file for writing, private to the user; never opens an existing
// name or a link. -1 with errno set when that is not possible.
int OpenNewFile(const std::filesystem::path& path);
bool IsRegularFile(const struct stat& info);
// One write of at most "count" bytes; -1 with errno set on failure.
long WriteSome(int fd, const char* data, std::size_t count);
// One read of at most "count" bytes; -1 with errno set on failure, 0 at the end.
long ReadSome(int fd, char* buffer, std::size_t count);

// Creates a new temporary file beside the target under a fresh name (never an existing
// name or a link) and gives its name; an invalid descriptor and the errno when it cannot.
// The name a write replaces: the path itself, or for kFollowToTarget the file its links end
// at; nothing for links that loop.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path,
                                                 LinkAtName link);
// Completes OpenRegularFile once the file is open: its status, refused (and closed) when
// it is no regular file or larger than maxBytes.
void CheckOpenedFile(OpenedFile& file, std::size_t maxBytes);
UniqueFd CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                         int& error);

} // namespace quelvar
