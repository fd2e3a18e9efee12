#pragma once
// What the file helpers (file_io.cpp) take from the system's own file
// (file_io_posix.cpp, file_io_windows.cpp), and what those share.
#include "os/file_io.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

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
// Gives a large buffer that is about to be filled its memory at once, where the system can,
// rather than page by page as it is first written (a fault each, slow on some virtual
// machines). Only a hint: the buffer's bytes stay as they are.
void PrepareToFill(char* buffer, std::size_t count);

// WriteFileAtomically once the name to replace is known (the file a link leads to, for
// kFollowToTarget) and the new temporary file beside it is open: writes it, puts it in
// place of the target, and removes it again when that fails.
int ReplaceTarget(const std::filesystem::path& target, UniqueFd& fd,
                  const std::filesystem::path& temporary, std::string_view text,
                  const ReplaceOptions& options, struct stat* written);

// Completes OpenRegularFile once the file is open: its status, refused (and closed) when
// it is no regular file or larger than maxBytes.
void CheckOpenedFile(OpenedFile& file, std::size_t maxBytes);

} // namespace quelvar
