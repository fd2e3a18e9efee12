#pragma once
// The per-user registry hive on Linux: one REGEDIT4 text file, and an accessor that gives
// the registry operations the program relies on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar {

enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

// One value as the registry holds it: its type and its raw data. A REG_SZ or
// REG_EXPAND_SZ value's data is its UTF-8 text followed by its terminating NUL.
struct RegValue {
    std::uint32_t type = kRegSz;
    std::string data;
    bool operator==(const RegValue&) const = default;
};

// Key and value names compare without regard to ASCII case, as in the registry.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One key: its values by name. Keys are stored by their full path below
// HKEY_CURRENT_USER ("Software\Quelvar\Design"), every parent key present as well.
struct RegKey {
    std::map<std::string, RegValue, NoCaseLess> values;
    bool operator==(const RegKey&) const = default;
};

struct HiveData {
    std::map<std::string, RegKey, NoCaseLess> keys;
    bool operator==(const HiveData&) const = default;
};

// The file's text could not be read as a hive; the message names the line.
class HiveParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The message becomes "Zeile <line>: <reason>".
    HiveParseError(std::size_t line, const std::string& reason);
    // The 1-based line of the fault; 0 when not known.
    std::size_t Line() const { return line_; }

private:
    std::size_t line_ = 0;
};

// REGEDIT4 text (UTF-8): "REGEDIT4", blank line, then [HKEY_CURRENT_USER\path] sections
// with "name"="text", "name"=dword:0000002a, "name"=hex:01,02, "name"=hex(N):... lines;
// @ is the default value. Comments (;) and blank lines are allowed; long hex lines may be
// continued with a trailing backslash. Keys outside HKEY_CURRENT_USER are an error.
HiveData ParseHive(std::string_view text);
// Throws std::invalid_argument for a hive the format cannot hold: a name with a line
// break, or a key path that is empty or has an empty part.
std::string SerializeHive(const HiveData& hive);

// The hive file and its safe changes: every change is load, modify, save under an
// advisory lock, saved atomically (temporary file, fsync, rename).
class HiveStore {
public:
    // Called once when a file that cannot be parsed was moved aside; gets the new path.
    using DamagedHandler = std::function<void(const std::filesystem::path& keptAs)>;

    explicit HiveStore(std::filesystem::path file, DamagedHandler onDamaged = {});

    // ${XDG_CONFIG_HOME:-$HOME/.config}/quelvar/registry.reg
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& Path() const { return file_; }

    // The hive as it is on disk now; a missing file is an empty hive. A damaged file is
    // renamed to "<file>.damaged-<date>" first (never overwritten, never lost).
    HiveData Load();

    // Loads, applies the change and saves, all under the lock. When the change returns
    // false, nothing is saved (and the result is true). Creates the folder when needed.
    // Returns false when the file could not be locked, read or written; never throws
    // for that (exceptions of the change itself pass through).
    bool Modify(const std::function<bool(HiveData&)>& change);

    // Removes the file, and its folder when that is then empty, if the hive holds no value
    // at all (keys without values count as nothing). True when it was removed.
    bool RemoveIfEmpty();

private:
    // Reads the file while the exclusive lock is held; moves a damaged file aside (noted in
    // damaged_). Nothing when the file exists but cannot be read or moved aside.
    std::optional<HiveData> LoadLocked();
    void ReportDamaged();
    std::filesystem::path file_;
    DamagedHandler onDamaged_;
    // The path a damaged file was moved to; the handler is called once the lock is released.
    std::optional<std::filesystem::path> damaged_;
};

// A registry accessor rooted at HKEY_CURRENT_USER, holding at most one open key.
class RegistryAccessor {
public:
    explicit RegistryAccessor(HiveStore& store);
    ~RegistryAccessor();
    RegistryAccessor(const RegistryAccessor&) = delete;
    RegistryAccessor& operator=(const RegistryAccessor&) = delete;

    // Opens the key (path relative to HKEY_CURRENT_USER, no leading backslash). With
    // canCreate the key and its missing parents are created. After a failure no key is open.
    bool OpenKey(const std::string& path, bool canCreate);
    // True when the value can be queried in the open key, whatever its type.
    bool ValueExists(const std::string& name);
    // Empty for a missing value or one without data; the text up to its first NUL for
    // REG_SZ and REG_EXPAND_SZ; any other type throws Error "Ungültiger Datentyp für '%s'".
    std::string ReadString(const std::string& name);
    // Stores the text as REG_SZ, replacing a value of any type. Throws Error
    // "Fehler beim Setzen der Daten für '%s'" on failure, also when no key is open.
    void WriteString(const std::string& name, const std::string& text);
    bool DeleteValue(const std::string& name);
    // Removes the named subkey of the open key (of HKEY_CURRENT_USER when no key is open)
    // with everything below it; true when something was removed.
    bool DeleteKey(const std::string& name);
    void CloseKey();
    bool HasOpenKey() const { return openKey_.has_value(); }

private:
    HiveStore& store_;
    std::optional<std::string> openKey_;
};

} // namespace quelvar
