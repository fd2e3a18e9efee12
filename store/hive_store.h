#pragma once
// The hive file and its safe changes: every change is load, modify, save under an advisory
// lock, saved atomically through the one file-writing helper.
#include "store/hive_format.h"
#include "store/registry_store.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace quelvar {

// The settings store on Linux: the hive file. Its SettingsStore calls go through the
// registry accessor (registry.h); each is one load, or one change under the lock.
class HiveStore final : public RegistryStore {
public:
    // Called once when a file that cannot be parsed was moved aside; gets the new path and
    // the parse error ("Zeile 7: …").
    using DamagedHandler =
        std::function<void(const std::filesystem::path& keptAs, const std::string& fault)>;
    // Why a settings file is not read (or read without its lock).
    enum class Unusable {
        kNotAFile,   // a folder, a FIFO, a device (also through a link); never read
        kTooLarge,   // larger than kMaxFileBytes; never read
        kCannotOpen, // no permission, a loop of links, a read error; never read
        kLocked,     // another process held the lock longer than the wait; read without it
    };
    // Called once per such file; gets the settings path as configured, and the errno of
    // the failed call for kCannotOpen (0 otherwise).
    using UnusableHandler =
        std::function<void(const std::filesystem::path& file, Unusable why, int error)>;

    // Far above any real settings file (a few hundred bytes); a larger one is left alone.
    static constexpr std::size_t kMaxFileBytes = std::size_t {16} << 20;
    // So no value read from the file passes the store's bound (settings_store.h).
    static_assert(kMaxFileBytes <= kMaxValueBytes);
    // How long a lock that another process holds is waited for; a save takes milliseconds.
    static constexpr std::chrono::milliseconds kLockWait {3000};

    explicit HiveStore(std::filesystem::path file, DamagedHandler onDamaged = {},
                       UnusableHandler onUnusable = {});

    // <configuration folder>/quelvar/registry.reg (see ConfigHome); empty when the process
    // has no configuration folder. A store on an empty path holds nothing and saves nothing.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& Path() const { return file_; }
    // Another wait for a held lock than kLockWait (tests).
    void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

    // The hive as it is on disk now, for looking things up; a missing file is an empty
    // hive. A damaged file is renamed to "<file>.damaged-<date>" first (never overwritten,
    // never lost). A file that is not a regular file, or is too large, counts as empty and
    // stays as it is. The file is parsed once per change: while it keeps its device, inode,
    // size and times, the index built last is given again.
    std::shared_ptr<const HiveIndex> Current();

    // Loads, applies the change and saves, all under the lock; the file is always read
    // anew under the lock. When the change returns false, nothing is saved (and the result
    // is true). Creates the folder when needed. A settings file that is a symbolic link
    // stays one: the file it leads to is replaced, in its own folder. A file the user may
    // not write (mode 0400) is left as it is. Returns false when the file could not be
    // locked within the wait, read or written, or when the saved text would be larger than
    // kMaxFileBytes; never throws for that (exceptions of the change itself pass through).
    bool Modify(const std::function<bool(HiveData&)>& change);

    // Removes the file, and its folder when that is then empty, if the hive holds no value
    // at all (keys without values count as nothing). True when it was removed.
    bool RemoveIfEmpty();
    // Removes the copies of damaged files ("<file>.damaged-*") beside the file, and the
    // lock file when the settings file is gone; then the folder when it is empty. Links
    // among them are removed, never what they lead to; folders are left alone.
    void RemoveLeftovers();

    // RemoveIfEmpty, then RemoveLeftovers.
    void RemoveWhatIsLeft() override;

    // How often the file was parsed; for tests and benchmarks.
    std::size_t Parses() const { return parses_; }

private:
    // A registry accessor on this store (hive_settings.cpp).
    std::unique_ptr<Registry> NewRegistry() override;
    // Reads the file while the exclusive lock is held; moves a damaged file aside (noted in
    // damaged_), which then counts as empty. Nothing when the file exists but cannot be read
    // or moved aside. With tree, the same pass fills it with the whole hive.
    std::optional<std::shared_ptr<const HiveIndex>> LoadLocked(HiveData* tree = nullptr);
    // Reads the file under the shared lock, or without it once the wait is over. Nothing
    // when the file cannot be parsed.
    std::optional<std::shared_ptr<const HiveIndex>> ReadShared();
    // Modify without the reports: lock, load, change, save.
    bool ChangeLocked(const std::function<bool(HiveData&)>& change);
    // Loads the file for a change while the exclusive lock is held; nothing when it cannot.
    std::optional<HiveData> LoadForChange();
    // Writes the changed hive; false when it may not or could not be written.
    bool Save(HiveData&& hive);
    // Parses the text and remembers its index for a file in this state; with tree, the same
    // pass fills it with the whole hive.
    std::shared_ptr<const HiveIndex> ParseAndKeep(std::string&& text, const struct stat& state,
                                                  HiveData* tree = nullptr);
    // Notes a file that cannot be read as it should; "state" describes it when known.
    void NoteUnusable(const struct stat* state, Unusable why, int error = 0);
    void ReportDamaged();
    void ReportUnusable();
    // Removes temporary files that killed writers left beside the file (the lock is held).
    void RemoveStaleTemporaries();

    std::filesystem::path file_;
    DamagedHandler onDamaged_;
    UnusableHandler onUnusable_;
    // The path a damaged file was moved to; the handler is called once the lock is released.
    std::optional<std::pair<std::filesystem::path, std::string>> damaged_;
    // The unusable file seen last, reported once; the report waits as damaged_ does.
    struct UnusableFile {
        dev_t device = 0;
        ino_t inode = 0;
        Unusable why = Unusable::kNotAFile;
        int error = 0;
        bool operator==(const UnusableFile&) const = default;
    };
    std::optional<UnusableFile> unusableSeen_;
    std::optional<UnusableFile> unusablePending_;
    std::chrono::milliseconds lockWait_ = kLockWait;
    // A read found the lock held longer than the wait; until a lock is had again, reads
    // do not wait for it.
    bool lockTimedOut_ = false;
    // The index built last and the state of the file it came from.
    std::shared_ptr<const HiveIndex> cached_;
    struct stat cachedState_ {};
    std::size_t parses_ = 0;
};

} // namespace quelvar
