#pragma once
// The store the settings live in, as the settings helpers use it: named text values in
// keys below the user's root (paths such as "Software\Quelvar\Design", no leading
// backslash). Each call opens its one key for that call only. The settings file (the
// REGEDIT4 hive, HiveStore) is the store on Linux.
#include <cstddef>
#include <string>

namespace quelvar {

// The most data of one value that is read: as much as the whole settings file may hold on
// Linux. A larger value (the registry takes any size) is refused without being loaded.
inline constexpr std::size_t kMaxValueBytes = std::size_t{16} << 20;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // True when the key holds a value of that name, whatever its type; creates nothing.
    virtual bool ValueExists(const std::string& key, const std::string& name) = 0;
    // The value as text: empty for a missing value; throws Error "Ungültiger Datentyp für
    // '<name>'" for a value that is not text, and Error "Der Wert '<name>' ist größer als
    // 16 MiB und wird nicht gelesen" for one of more than kMaxValueBytes.
    virtual std::string ReadString(const std::string& key, const std::string& name) = 0;
    // Stores the text, creating the key and its parents when needed. Throws Error "Fehler
    // beim Setzen der Daten für '<name>'" when it can't be stored.
    virtual void WriteString(const std::string& key, const std::string& name,
                             const std::string& text) = 0;
    // Removes the subkey "name" of the key "parent" with everything below it; reports
    // nothing.
    virtual void DeleteKey(const std::string& parent, const std::string& name) = 0;
    // Once the program's values are gone: removes what the store keeps besides them (for
    // the settings file: the file when it holds no value, its lock file, kept copies of a
    // damaged file and the emptied folder); reports nothing.
    virtual void RemoveWhatIsLeft() = 0;
};

} // namespace quelvar
