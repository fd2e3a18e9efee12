#pragma once
// The registry as the program uses it, one surface for the hive on Linux (RegistryAccessor,
// registry.h) and the registry of Windows (WindowsRegistry, windows_registry.h), and the
// settings store written once over it.
#include "store/settings_store.h"

#include <memory>
#include <string>

namespace quelvar {

// The registry operations the program relies on, rooted at HKEY_CURRENT_USER, holding at
// most one open key. Names and texts are Windows-1252, as the program holds them.
class Registry {
public:
    Registry() = default;
    virtual ~Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens the key (path relative to HKEY_CURRENT_USER, no leading backslash). With
    // canCreate the key and its missing parents are created. After a failure no key is open.
    virtual bool OpenKey(const std::string& path, bool canCreate) = 0;
    // True when the value can be queried in the open key, whatever its type. Value names
    // compare without regard to case, as the registry does.
    virtual bool ValueExists(const std::string& name) = 0;
    // Empty for a missing value or one without data, and when no key is open; the text up
    // to its first NUL for REG_SZ and REG_EXPAND_SZ; any other type throws Error "Ungültiger
    // Datentyp für '<name>'", data of more than kMaxValueBytes Error "Der Wert '<name>' ist
    // größer als 16 MiB und wird nicht gelesen" (without loading it).
    virtual std::string ReadString(const std::string& name) = 0;
    // Stores the text as REG_SZ, replacing a value of any type. Throws Error "Fehler beim
    // Setzen der Daten für '<name>'" on failure, also when no key is open.
    virtual void WriteString(const std::string& name, const std::string& text) = 0;
    // Removes the named subkey of the open key (of HKEY_CURRENT_USER when no key is open)
    // with everything below it; true when something was removed.
    virtual bool DeleteKey(const std::string& name) = 0;
    virtual void CloseKey() = 0;
};

// The settings store over a registry: each call opens its one key, in a registry of its
// own, for that call only.
class RegistryStore : public SettingsStore {
public:
    bool ValueExists(const std::string& key, const std::string& name) final;
    std::string ReadString(const std::string& key, const std::string& name) final;
    void WriteString(const std::string& key, const std::string& name,
                     const std::string& text) final;
    void DeleteKey(const std::string& parent, const std::string& name) final;

private:
    // A registry on this store with no key open.
    virtual std::unique_ptr<Registry> NewRegistry() = 0;
};

} // namespace quelvar
