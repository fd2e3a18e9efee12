#include "store/hive_store.h"

#include "os/config_home.h"
#include "os/file_io.h"
#include "os/file_lock.h"
#include "os/local_time.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const fs::path& folder) {
    if (IsDirectory(folder))
        return true;
    fs::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0)
            continue;
        if (errno != EEXIST || !IsDirectory(current))
            return false;
    }
    return true;
}

int RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // The file system cannot rename that way: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

std::string TimeStamp() {
    const std::tm local = LocalTime(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves a damaged file aside as "<file>.damaged-<date>[-n]"; nothing when that failed.
std::optional<fs::path> MoveAside(const fs::path& file) {
    const std::string base = file.native() + ".damaged-" + TimeStamp();
    for (int n = 0; n < 10000; ++n) {
        fs::path target(n == 0 ? base : base + "-" + std::to_string(n));
        const int error = RenameNoReplace(file, target);
        if (error == 0) {
            SyncFolder(FolderOf(file));
            return target;
        }
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

fs::path LockPath(const fs::path& file) {
    return WithSuffix(file, ".lock");
}

std::shared_ptr<const HiveIndex> Empty() {
    return std::make_shared<const HiveIndex>();
}

// The file's own identity (a link's, for a link), for telling files apart in reports.
struct stat IdentityOf(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        st = {};
    return st;
}

// False for an existing settings file (or the file its links lead to) that this process
// may not write: the user made it read-only, so a save must not replace it.
bool MayReplace(const fs::path& file) {
    const auto target = FinalTarget(file);
    if (!target)
        return false;
    struct stat st {};
    if (::lstat(target->c_str(), &st) != 0)
        return errno == ENOENT;
    return ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) == 0;
}

// A regular file or a link: what may be removed by name.
bool IsFileOrLink(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

} // namespace

HiveStore::HiveStore(std::filesystem::path file, DamagedHandler onDamaged,
                     UnusableHandler onUnusable)
    : file_(std::move(file)), onDamaged_(std::move(onDamaged)), onUnusable_(std::move(onUnusable)) {
}

std::filesystem::path HiveStore::DefaultPath() {
    const fs::path home = ConfigHome();
    return home.empty() ? fs::path() : home / "quelvar" / "registry.reg";
}

std::shared_ptr<const HiveIndex> HiveStore::ParseAndKeep(std::string&& text,
                                                         const struct stat& state,
                                                         HiveData* tree) {
    ++parses_;
    auto index = std::make_shared<const HiveIndex>(HiveIndex::Build(std::move(text), tree));
    cached_ = index;
    cachedState_ = state;
    return index;
}

void HiveStore::NoteUnusable(const struct stat* state, Unusable why, int error) {
    const struct stat identity = state ? *state : IdentityOf(file_);
    const UnusableFile seen {identity.st_dev, identity.st_ino, why, error};
    if (unusableSeen_ == seen)
        return;
    unusableSeen_ = seen;
    unusablePending_ = seen;
}

void HiveStore::ReportUnusable() {
    if (!unusablePending_)
        return;
    const UnusableFile file = *unusablePending_;
    unusablePending_.reset();
    if (onUnusable_)
        onUnusable_(file_, file.why, file.error);
}

void HiveStore::ReportDamaged() {
    if (!damaged_)
        return;
    const auto [keptAs, fault] = std::move(*damaged_);
    damaged_.reset();
    if (onDamaged_)
        onDamaged_(keptAs, fault);
}

void HiveStore::RemoveStaleTemporaries() {
    std::vector<std::pair<fs::path, std::string>> places {{FolderOf(file_), file_.filename()}};
    if (const auto target = FinalTarget(file_); target && *target != file_)
        places.emplace_back(FolderOf(*target), target->filename());
    for (const auto& [folder, base] : places) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename();
            if (IsTemporaryNameOf(name, base) && IsFileOrLink(it->path()))
                ::unlink(it->path().c_str());
        }
    }
    // The fixed name older versions used.
    const fs::path old = WithSuffix(file_, ".tmp");
    if (IsFileOrLink(old))
        ::unlink(old.c_str());
}

std::optional<std::shared_ptr<const HiveIndex>> HiveStore::LoadLocked(HiveData* tree) {
    OpenedFile opened = OpenRegularFile(file_, kMaxFileBytes);
    switch (opened.status) {
    case ReadStatus::kMissing: return Empty();
    case ReadStatus::kNotRegular:
        NoteUnusable(&opened.info, Unusable::kNotAFile);
        return std::nullopt;
    case ReadStatus::kTooLarge:
        NoteUnusable(&opened.info, Unusable::kTooLarge);
        return std::nullopt;
    case ReadStatus::kFailed:
        NoteUnusable(nullptr, Unusable::kCannotOpen, opened.error);
        return std::nullopt;
    case ReadStatus::kOk: break;
    }
    std::string text;
    switch (ReadToEnd(opened.fd.Get(), kMaxFileBytes, text)) {
    case ReadStatus::kOk: break;
    case ReadStatus::kTooLarge:
        NoteUnusable(&opened.info, Unusable::kTooLarge);
        return std::nullopt;
    default:
        NoteUnusable(&opened.info, Unusable::kCannotOpen, errno);
        return std::nullopt;
    }
    std::string fault;
    try {
        return ParseAndKeep(std::move(text), opened.info, tree);
    } catch (const HiveParseError& error) {
        fault = error.what();
    }
    opened.fd.Close();
    auto keptAs = MoveAside(file_);
    if (!keptAs)
        return std::nullopt; // it stays where it is; nobody may write over it
    damaged_.emplace(std::move(*keptAs), std::move(fault));
    cached_.reset();
    if (tree)
        *tree = HiveData {};
    return Empty();
}

std::optional<std::shared_ptr<const HiveIndex>> HiveStore::ReadShared() {
    // Without a lock file nobody has written here through a store yet. Reading without
    // the lock is safe in any case, as writers only ever rename whole files into place;
    // the lock only spares a reader the file that is being replaced this moment.
    UniqueFd lock(::open(LockPath(file_).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.Valid()) {
        const auto wait = lockTimedOut_ ? std::chrono::milliseconds(0) : lockWait_;
        const bool locked = LockWithin(lock.Get(), LockKind::kShared, wait);
        if (!locked && !lockTimedOut_)
            NoteUnusable(nullptr, Unusable::kLocked);
        lockTimedOut_ = !locked;
    }
    OpenedFile opened = OpenRegularFile(file_, kMaxFileBytes);
    switch (opened.status) {
    case ReadStatus::kOk: break;
    case ReadStatus::kMissing: return Empty();
    case ReadStatus::kNotRegular: NoteUnusable(&opened.info, Unusable::kNotAFile); return Empty();
    case ReadStatus::kTooLarge: NoteUnusable(&opened.info, Unusable::kTooLarge); return Empty();
    case ReadStatus::kFailed:
        NoteUnusable(nullptr, Unusable::kCannotOpen, opened.error);
        return Empty();
    }
    if (cached_ && SameFileState(cachedState_, opened.info))
        return cached_;
    std::string text;
    switch (ReadToEnd(opened.fd.Get(), kMaxFileBytes, text)) {
    case ReadStatus::kOk: break;
    case ReadStatus::kTooLarge: NoteUnusable(&opened.info, Unusable::kTooLarge); return Empty();
    default: NoteUnusable(&opened.info, Unusable::kCannotOpen, errno); return Empty();
    }
    try {
        return ParseAndKeep(std::move(text), opened.info);
    } catch (const HiveParseError&) {
        return std::nullopt; // damaged: moved aside under the exclusive lock
    }
}

std::shared_ptr<const HiveIndex> HiveStore::Current() {
    if (file_.empty())
        return Empty();
    if (auto tree = ReadShared()) {
        ReportUnusable();
        return *tree;
    }
    // Damaged: move it aside under the exclusive lock, which reads it once more, as
    // another process may have moved or replaced it in the meantime.
    std::shared_ptr<const HiveIndex> result = Empty();
    {
        const UniqueFd lock(LockExclusive(LockPath(file_), lockWait_));
        if (lock.Valid())
            if (auto loaded = LoadLocked())
                result = std::move(*loaded);
    }
    ReportDamaged();
    ReportUnusable();
    return result;
}

bool HiveStore::Modify(const std::function<bool(HiveData&)>& change) {
    if (file_.empty())
        return false;
    bool saved = false;
    try {
        saved = ChangeLocked(change);
    } catch (...) {
        // The change itself failed; the lock is released, the caller still hears of a
        // file that was moved aside.
        ReportDamaged();
        ReportUnusable();
        throw;
    }
    ReportDamaged();
    ReportUnusable();
    return saved;
}

bool HiveStore::ChangeLocked(const std::function<bool(HiveData&)>& change) {
    if (!MakeFolders(FolderOf(file_)))
        return false;
    const UniqueFd lock(LockExclusive(LockPath(file_), lockWait_));
    if (!lock.Valid())
        return false;
    std::optional<HiveData> hive = LoadForChange();
    if (!hive)
        return false;
    if (!change(*hive))
        return true;
    return Save(std::move(*hive));
}

std::optional<HiveData> HiveStore::LoadForChange() {
    try {
        RemoveStaleTemporaries();
        HiveData tree;
        if (!LoadLocked(&tree))
            return std::nullopt;
        return tree;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool HiveStore::Save(HiveData&& hive) {
    if (!MayReplace(file_))
        return false;
    std::string text;
    try {
        text = SerializeHive(hive);
    } catch (const std::exception&) {
        return false; // a name the file cannot hold
    }
    // A file the next read would refuse loses every setting: the old one stays instead.
    if (text.size() > kMaxFileBytes)
        return false;
    ReplaceOptions options;
    options.mode = 0600;
    options.keepExistingMode = true;
    options.link = LinkAtName::kFollowToTarget;
    struct stat state {};
    if (WriteFileAtomically(file_, text, options, &state) != 0)
        return false;
    try {
        // The program's own text: read back as any other, without counting as a parse of
        // the file.
        cached_ = std::make_shared<const HiveIndex>(HiveIndex::Build(std::move(text)));
        cachedState_ = state;
    } catch (const std::exception&) {
        cached_.reset(); // saved all the same; the next read parses the file
    }
    return true;
}

bool HiveStore::RemoveIfEmpty() {
    if (file_.empty() || !fs::exists(file_))
        return false;
    UniqueFd lock(LockExclusive(LockPath(file_), lockWait_));
    if (!lock.Valid())
        return false;
    const auto hive = LoadLocked();
    if (!hive || (*hive)->HasValues())
        return false;
    std::error_code error;
    fs::remove(file_, error); // a link goes, never what it leads to
    if (error)
        return false;
    cached_.reset();
    RemoveStaleTemporaries();
    fs::remove(LockPath(file_), error);
    fs::remove(FolderOf(file_), error); // only when nothing else is in it
    return true;
}

void HiveStore::RemoveLeftovers() {
    if (file_.empty())
        return;
    const fs::path folder = FolderOf(file_);
    const std::string damagedPrefix = file_.filename().string() + ".damaged-";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename();
        if (name.starts_with(damagedPrefix) && IsFileOrLink(it->path()))
            ::unlink(it->path().c_str());
    }
    struct stat st {};
    if (::lstat(file_.c_str(), &st) != 0 && errno == ENOENT) {
        UniqueFd lock(LockExclusive(LockPath(file_), lockWait_));
        if (lock.Valid()) {
            RemoveStaleTemporaries();
            ::unlink(LockPath(file_).c_str());
        }
    }
    fs::remove(folder, error); // only when nothing else is in it
}

} // namespace quelvar
