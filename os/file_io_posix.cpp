#include "os/file_io.h"

#include "os/file_io_system.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

// More links than the system itself follows in a row means a loop.
constexpr int kMaxLinks = 40;

} // namespace

void RandomBytes(unsigned char* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::getrandom(bytes + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < count) {
        // No random source: the process id and a counter still give a name of our own,
        // and O_EXCL refuses any name that is taken.
        static std::uint64_t counter = 0;
        std::uint64_t mix = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
        for (std::size_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<unsigned char>(mix & 0xFF);
            mix = (mix >> 8) | (mix << 56);
        }
    }
}

int OpenNewFile(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  0600);
}

bool IsRegularFile(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

long ReadSome(int fd, char* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

void PrepareToFill(char* buffer, std::size_t count) {
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the buffer; a small one is not worth the call.
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0 || count == 0)
        return;
    const auto size = static_cast<std::uintptr_t>(page);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): page offsets of addresses
    char* const first =
        buffer + (size - reinterpret_cast<std::uintptr_t>(buffer) % size) % size;
    char* const last = buffer + count - reinterpret_cast<std::uintptr_t>(buffer + count) % size;
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    if (last > first && static_cast<std::size_t>(last - first) >= 16 * size)
        (void)::madvise(first, static_cast<std::size_t>(last - first), MADV_POPULATE_WRITE);
#else
    (void)buffer;
    (void)count;
#endif
}

bool UniqueFd::Close() {
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

long WriteSome(int fd, const char* data, std::size_t count) {
    for (;;) {
        const ssize_t n = ::write(fd, data, count);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool SyncFolder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    // Some file systems cannot sync a folder (EINVAL); there is nothing more to do then.
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

std::optional<fs::path> FinalTarget(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::error_code error;
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return std::nullopt;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return std::nullopt;
}

int ReplaceTarget(const fs::path& target, UniqueFd& fd, const fs::path& temporary,
                  std::string_view text, const ReplaceOptions& options, struct stat* written) {
    mode_t mode = options.mode;
    struct stat old {};
    if (options.keepExistingMode && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    const auto fail = [&](int code) {
        ::unlink(temporary.c_str());
        return code;
    };
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0)
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    if (written && ::fstat(fd.Get(), written) != 0)
        *written = {};
    // The data is on disk already; a late close error loses nothing.
    fd.Close();
    if (!SyncFolder(FolderOf(target)))
        return errno != 0 ? errno : EIO;
    return 0;
}

OpenedFile OpenRegularFile(const fs::path& path, std::size_t maxBytes) {
    OpenedFile file;
    // O_NONBLOCK: opening a FIFO does not wait for a writer; a regular file ignores it.
    file.fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.fd.Valid()) {
        file.error = errno;
        file.status =
            (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
        return file;
    }
    CheckOpenedFile(file, maxBytes);
    return file;
}

bool SameFileState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace quelvar
