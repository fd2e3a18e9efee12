// What the file helpers share on every system; the system calls are in file_io_posix.cpp
// and file_io_windows.cpp.
#include "os/file_io.h"

#include "os/file_io_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sys/stat.h>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// Twelve letters and digits nobody can guess in advance.
std::string FreshSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12] = {};
    RandomBytes(bytes, sizeof bytes);
    std::string out;
    for (unsigned char b : bytes)
        out += kLetters[b % (sizeof kLetters - 1)];
    return out;
}

// Creates a new temporary file beside the target under a fresh name (never an existing
// name or a link) and gives its name; an invalid descriptor and the errno when it cannot.
UniqueFd CreateTemporary(const fs::path& target, fs::path& temporary, int& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = WithSuffix(target, std::string(kTemporaryMark) + FreshSuffix());
        UniqueFd fd(OpenNewFile(temporary));
        if (fd.Valid())
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return UniqueFd();
        }
    }
    error = EEXIST;
    return UniqueFd();
}

} // namespace

int WriteFileAtomically(const fs::path& path, std::string_view text, const ReplaceOptions& options,
                        struct stat* written) {
    fs::path target = path;
    if (options.link == LinkAtName::kFollowToTarget) {
        const std::optional<fs::path> final = FinalTarget(path);
        if (!final)
            return ELOOP;
        target = *final;
    }
    fs::path temporary;
    int error = 0;
    UniqueFd fd = CreateTemporary(target, temporary, error);
    if (!fd.Valid())
        return error;
    return ReplaceTarget(target, fd, temporary, text, options, written);
}

void CheckOpenedFile(OpenedFile& file, std::size_t maxBytes) {
    if (::fstat(file.fd.Get(), &file.info) != 0) {
        file.error = errno;
        file.status = ReadStatus::kFailed;
    } else if (!IsRegularFile(file.info)) {
        file.status = ReadStatus::kNotRegular;
    } else if (static_cast<std::uintmax_t>(file.info.st_size) > maxBytes) {
        file.status = ReadStatus::kTooLarge;
    } else {
        file.status = ReadStatus::kOk;
        return;
    }
    file.fd.Close();
}

bool IsTemporaryNameOf(const std::string& name, const std::string& base) {
    const std::string prefix = base + std::string(kTemporaryMark);
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const long n = WriteSome(fd, data.data(), data.size());
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.native() + fs::path(std::string(suffix)).native());
}

fs::path FolderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

ReadStatus ReadToEnd(int fd, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Room for a regular file at once, so that a large one is not copied as it grows.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
        PrepareToFill(out.data(), out.capacity());
    }
    char buffer[65536];
    for (;;) {
        const long n = ReadSome(fd, buffer, sizeof buffer);
        if (n == 0)
            return ReadStatus::kOk;
        if (n < 0)
            return ReadStatus::kFailed;
        // A file that grew past the limit while being read.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes)
            return ReadStatus::kTooLarge;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace quelvar
