#pragma once
// Reading and writing files the one safe way: every file the program writes is replaced
// whole through a fresh temporary file, and every file it reads is read only when it is a
// regular file of sensible size.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace quelvar {

// Closes its descriptor when it goes out of scope (which also drops a flock).
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // True when there was nothing to close or it closed cleanly.
    bool Close();
    void Reset(int fd = -1) {
        Close();
        fd_ = fd;
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Writes all of the data, going on after interruptions and short writes. False (errno
// set) when the system refuses.
bool WriteAll(int fd, std::string_view data);

// The folder a file lies in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);
// The path with text added to its file name ("registry.reg" + ".lock").
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix);

// Makes a rename or a new name in the folder durable.
bool SyncFolder(const std::filesystem::path& folder);

// The file a chain of symbolic links at the path ends at, the path itself when it is no
// link (or does not exist). Nothing for a chain that loops or is too long.
std::optional<std::filesystem::path> FinalTarget(const std::filesystem::path& path);

// What is done with a symbolic link that stands at the name being written.
enum class LinkAtName {
    // The link itself is replaced by the new file; its target is never touched. For every
    // name the program makes up itself (the autostart entry, the removal script).
    kReplace,
    // The file the link chain ends at is replaced, in its own folder, and the link stays
    // a link. For a file the user may have put elsewhere on purpose (the settings file).
    kFollowToTarget,
};

struct ReplaceOptions {
    mode_t mode = 0600;            // permissions of the new file
    bool keepExistingMode = false; // an existing regular file keeps its permissions
    LinkAtName link = LinkAtName::kReplace;
};

// Replaces the file at the path with the text: a temporary file is made beside it under a
// fresh name (O_CREAT | O_EXCL | O_NOFOLLOW, so no link or file is ever written through),
// written, synced to disk and renamed over the name, then the folder is synced. The file is
// always either the old one or the new one; nothing written is ever lost halfway, and no
// temporary file stays behind. Gives 0, or the errno of the step that failed. "written",
// when given, gets the status of the new file as it stands under its name.
int WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                        const ReplaceOptions& options = {}, struct stat* written = nullptr);

// True for a name WriteFileAtomically uses for its temporary files beside the file "base".
bool IsTemporaryNameOf(const std::string& name, const std::string& base);

enum class ReadStatus {
    kOk,
    kMissing,    // nothing at the path (or a link to nothing)
    kNotRegular, // a folder, FIFO, device or socket: never read, never blocks
    kTooLarge,   // larger than the limit
    kFailed,     // exists but cannot be read (errno kept in "error")
};

// A file opened for reading: only a regular file of at most maxBytes is opened. Opening
// never blocks (a FIFO or a device is only looked at, never read).
struct OpenedFile {
    ReadStatus status = ReadStatus::kFailed;
    UniqueFd fd;
    struct stat info {};
    int error = 0;
};
OpenedFile OpenRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Reads an opened file to its end, at most maxBytes (kTooLarge when it holds more).
ReadStatus ReadToEnd(int fd, std::size_t maxBytes, std::string& out);

// True when both describe the same unchanged file: same device, inode, size, modification
// and change time.
bool SameFileState(const struct stat& a, const struct stat& b);

} // namespace quelvar
