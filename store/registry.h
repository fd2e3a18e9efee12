#pragma once
// The registry accessor: the registry operations the program relies on, on the per-user
// hive (a REGEDIT4 text file, see hive_store.h and hive_format.h).
#include "store/hive_store.h"

#include <optional>
#include <string>

namespace quelvar {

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
    // Removes the named subkey of the open key (of HKEY_CURRENT_USER when no key is open)
    // with everything below it; true when something was removed.
    bool DeleteKey(const std::string& name);
    void CloseKey();

private:
    HiveStore& store_;
    std::optional<std::string> openKey_;
};

} // namespace quelvar
