#pragma once
// Advisory locks on lock files (flock): a lock is held while its descriptor stays open and
// goes with the process.
#include "os/file_io.h"

#include <chrono>
#include <filesystem>

namespace quelvar {

enum class LockKind { kShared, kExclusive };

// Takes the lock on the open file, waiting at most "wait" for another process to let it
// go.
bool LockWithin(int fd, LockKind kind, std::chrono::milliseconds wait);

// Opens the lock file, making it (mode 0600) when it is missing, never through a link and
// never a FIFO or device, and takes its exclusive lock within the wait. An invalid
// descriptor when that is not possible.
UniqueFd LockExclusive(const std::filesystem::path& lockFile, std::chrono::milliseconds wait);

} // namespace quelvar
