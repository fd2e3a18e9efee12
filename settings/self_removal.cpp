#include "settings/self_removal.h"

#include "os/file_io.h"
#include "os/io_error.h"
#include "settings/autostart.h"
#include "settings/settings.h"
#include "text/error.h"

#include <cerrno>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar {

std::filesystem::path ScriptPathFor(const std::filesystem::path& executable,
                                    const std::string& extension) {
    std::string name = executable.filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return executable.parent_path() / (name + extension);
}

namespace {

std::string SingleQuoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string ShellScriptText(const std::string& executable, const std::string& script) {
    const std::string p = SingleQuoted(executable);
    const std::string b = SingleQuoted(script);
    // At most about a minute of attempts, so a file that can never be deleted does not
    // keep the script running for ever.
    return "#!/bin/sh\n"
           "tries=0\n"
           "while [ -e " +
           p + " ] || [ -L " + p +
           " ]; do\n"
           "    rm -f " +
           p +
           " 2>/dev/null\n"
           "    tries=$((tries + 1))\n"
           "    [ \"$tries\" -ge 600 ] && break\n"
           "    [ -e " +
           p +
           " ] && sleep 0.1\n"
           "done\n"
           "rm -f " +
           b + "\n";
}

void WriteScript(const std::filesystem::path& path, const std::string& text) {
    // The name itself is replaced: a link standing there goes, what it leads to stays.
    const int error = WriteFileAtomically(path, text, {.mode = 0700});
    if (error != 0)
        throw Error(IoErrorText(WindowsErrorCode(error)));
}

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListBytes = std::size_t{4} << 20;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    if (a == b)
        return true;
    std::error_code error;
    const fs::path x = fs::weakly_canonical(a, error);
    if (error)
        return false;
    const fs::path y = fs::weakly_canonical(b, error);
    return !error && x == y;
}

// True when the path lies below the folder (both as the system resolves them).
bool IsBelow(const fs::path& path, const fs::path& folder) {
    const std::string& inner = path.native();
    const std::string& outer = folder.native();
    return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
           (outer == "/" || inner[outer.size()] == '/');
}

// Immutable or append-only: not even root may remove (from) it.
bool IsLocked(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    return fd.Valid() && ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

} // namespace

int WhyNotDeletable(const std::filesystem::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return errno;
    if (!S_ISDIR(dir.st_mode))
        return ENOTDIR;
    // Write and search rights on the folder, with the rights the process acts with.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if (IsLocked(folder))
        return EPERM;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno; // nothing there: nothing to delete
    // In a folder with the sticky bit only the owner of the file or of the folder may.
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && dir.st_uid != me)
        return EPERM;
    if (S_ISREG(st.st_mode) && IsLocked(file))
        return EPERM;
    return 0;
}

void CheckRemovable(const std::filesystem::path& executable) {
    if (const int error = WhyNotDeletable(executable); error != 0)
        throw Error(IoErrorText(WindowsErrorCode(error)));
}

std::filesystem::path InstalledFilesList(const std::filesystem::path& executable) {
    return executable.parent_path().parent_path() / "share" / "quelvar" / "installed-files";
}

namespace {

// Belongs to this user or root, and no one else may write it.
bool OwnedAndPrivate(const struct stat& st) {
    const uid_t me = ::geteuid();
    return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder itself (no link) that is OwnedAndPrivate.
bool PrivateFolder(const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && OwnedAndPrivate(st);
}

bool SameInode(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// The list's text when the list may direct the removal (see PlanInstalledFilesRemoval);
// nothing when it is missing or may not. Throws for a list that counts but cannot be read.
std::optional<std::string> TrustedListText(const fs::path& executable, const fs::path& prefix) {
    const fs::path list = InstalledFilesList(executable);
    const fs::path share = prefix / "share";
    if (executable.parent_path().filename() != "bin" || !PrivateFolder(prefix) ||
        !PrivateFolder(share) || !PrivateFolder(share / "quelvar"))
        return std::nullopt;
    struct stat seen {};
    if (::lstat(list.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || !OwnedAndPrivate(seen))
        return std::nullopt;
    const std::string what = "die Liste der installierten Dateien \"" + list.string() + "\" ";
    OpenedFile file = OpenRegularFile(list, kMaxListBytes);
    std::string text;
    ReadStatus status = file.status;
    if (status == ReadStatus::kOk) {
        // The file looked at is the file read: not swapped in between.
        if (file.info.st_dev != seen.st_dev || file.info.st_ino != seen.st_ino)
            return std::nullopt;
        status = ReadToEnd(file.fd.Get(), kMaxListBytes, text);
    }
    switch (status) {
    case ReadStatus::kOk:
        return text;
    case ReadStatus::kMissing:
    case ReadStatus::kNotRegular:
        return std::nullopt;
    case ReadStatus::kTooLarge:
        throw Error(std::string(kNotRemoved) + what + "ist größer als 4 MiB");
    case ReadStatus::kFailed:
        break;
    }
    throw Error(std::string(kNotRemoved) + what + "kann nicht gelesen werden (" +
                IoErrorText(WindowsErrorCode(file.error != 0 ? file.error : EIO)) + ")");
}

} // namespace

InstalledFilesPlan PlanInstalledFilesRemoval(const std::filesystem::path& executable) {
    InstalledFilesPlan plan;
    std::error_code error;
    plan.prefix = fs::canonical(executable.parent_path().parent_path(), error);
    if (error)
        return plan;
    const auto text = TrustedListText(executable, plan.prefix);
    if (!text)
        return plan;
    const std::vector<std::string> lines = Lines(*text);
    // A list another program's install left beside it names not this program.
    bool namesProgram = false;
    for (const std::string& line : lines)
        namesProgram =
            namesProgram || (fs::path(line).is_absolute() && SameInode(line, executable));
    if (!namesProgram)
        return plan;
    const fs::path script = ScriptPathFor(executable, ".sh");
    std::set<fs::path> ownFolders;
    std::set<fs::path> planned;
    std::vector<std::string> refused;
    for (const std::string& line : lines) {
        const fs::path listed(line);
        if (!listed.is_absolute() || !listed.has_filename())
            continue;
        const std::string name = listed.filename();
        if (name == "." || name == "..")
            continue;
        // The folder as the system resolves it (links and ".." followed), then the name in
        // it: a link named in the list is removed itself, never what it leads to.
        const fs::path folder = fs::canonical(listed.parent_path(), error);
        if (error || !(folder == plan.prefix || IsBelow(folder, plan.prefix)))
            continue;
        const fs::path entry = folder / name;
        struct stat st {};
        if (::lstat(entry.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        // The program and its script go last, by the script itself.
        if (SameFile(entry, executable) || SameFile(entry, script) || !planned.insert(entry).second)
            continue;
        if (const int why = WhyNotDeletable(entry); why != 0) {
            refused.push_back(entry.string() + " (" + IoErrorText(WindowsErrorCode(why)) + ")");
            continue;
        }
        plan.files.push_back(entry);
        if (folder.filename() == "quelvar")
            ownFolders.insert(folder);
    }
    if (!refused.empty())
        throw Error(
            std::string(kNotRemoved) +
            NamedFiles("Diese Dateien der Installation können nicht gelöscht werden:", refused));
    // The program's own folders (share/quelvar, share/doc/quelvar), each only when it is
    // empty then; shared folders (share/applications, the icon folders) stay.
    ownFolders.insert(plan.prefix / "share" / "quelvar");
    plan.ownFolders.assign(ownFolders.rbegin(), ownFolders.rend()); // the deepest first
    return plan;
}

void RemoveInstalledFiles(const InstalledFilesPlan& plan) {
    for (const fs::path& file : plan.files)
        ::unlink(file.c_str());
    for (const fs::path& folder : plan.ownFolders)
        if (IsBelow(folder, plan.prefix))
            ::rmdir(folder.c_str());
}

void RemoveInstalledFiles(const std::filesystem::path& executable) {
    RemoveInstalledFiles(PlanInstalledFilesRemoval(executable));
}

std::filesystem::path RemoveQuelvar(SettingsStore& settings,
                                    const std::filesystem::path& autostartDir,
                                    const std::filesystem::path& executable) {
    // First whatever can fail: nothing is changed until the removal can finish.
    CheckRemovable(executable);
    const InstalledFilesPlan installed = PlanInstalledFilesRemoval(executable);
    fs::path script = ScriptPathFor(executable, ".sh");
    WriteScript(script, ShellScriptText(executable.string(), script.string()));
    DeleteSettingsKey(settings, kProgramKeyName);
    // Nothing of the program stays behind: a settings file left with empty keys goes too,
    // with the lock file and the kept copies of damaged files.
    settings.RemoveWhatIsLeft();
    DeleteAutostart(autostartDir, kAutostartValue);
    RemoveInstalledFiles(installed);
    return script;
}

} // namespace quelvar
