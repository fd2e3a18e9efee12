#include "os/file_io.h"

#include "os/file_io_system.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <io.h>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

// The errno value that stands for a Windows error code.
int ErrnoOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    default:
        return EIO;
    }
}

} // namespace

void RandomBytes(unsigned char* bytes, std::size_t count) {
    std::random_device source;
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(source());
}

int OpenNewFile(const fs::path& path) {
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

bool IsRegularFile(const struct stat& info) {
    return (info.st_mode & _S_IFMT) == _S_IFREG;
}

long ReadSome(int fd, char* buffer, std::size_t count) {
    const unsigned chunk = count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count);
    return ::_read(fd, buffer, chunk);
}

void PrepareToFill(char*, std::size_t) {}

bool UniqueFd::Close() {
    const int fd = Release();
    return fd < 0 || ::_close(fd) == 0;
}

long WriteSome(int fd, const char* data, std::size_t count) {
    const unsigned chunk = count > (1U << 30) ? (1U << 30) : static_cast<unsigned>(count);
    return ::_write(fd, data, chunk);
}

// The rename is written through (MOVEFILE_WRITE_THROUGH); a folder has nothing more to sync.
bool SyncFolder(const fs::path&) {
    return true;
}

std::optional<fs::path> FinalTarget(const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return path;
    const fs::path target = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return target;
}

// The new file's permissions are Windows' own.
int ReplaceTarget(const fs::path& target, UniqueFd& fd, const fs::path& temporary,
                  std::string_view text, const ReplaceOptions&, struct stat* written) {
    const auto fail = [&](int code) {
        fd.Close();
        ::DeleteFileW(temporary.c_str());
        return code;
    };
    if (!WriteAll(fd.Get(), text) || ::_commit(fd.Get()) != 0)
        return fail(errno);
    if (!fd.Close())
        return fail(errno);
    // Over an existing file as well, and on disk before the call returns.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(ErrnoOf(::GetLastError()));
    if (written) {
        *written = {};
        std::error_code sizeError;
        const auto size = fs::file_size(target, sizeError);
        written->st_size = sizeError ? 0 : static_cast<decltype(written->st_size)>(size);
        written->st_mode = _S_IFREG;
    }
    return 0;
}

OpenedFile OpenRegularFile(const fs::path& path, std::size_t maxBytes) {
    OpenedFile file;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        file.error = ENOENT;
        file.status = ReadStatus::kMissing;
        return file;
    }
    // A folder or a device is only looked at, never opened.
    if (!fs::is_regular_file(status)) {
        file.status = ReadStatus::kNotRegular;
        return file;
    }
    file.fd.Reset(::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (!file.fd.Valid()) {
        file.error = errno;
        file.status = errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
        return file;
    }
    CheckOpenedFile(file, maxBytes);
    return file;
}

bool SameFileState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtime == b.st_mtime && a.st_ctime == b.st_ctime;
}

} // namespace quelvar
