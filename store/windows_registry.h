#pragma once
// The per-user registry of Windows itself (HKEY_CURRENT_USER), through the Win32 calls:
// the registry operations the program relies on, with at most one open key; and the
// registry as the settings store.
#include "store/settings_store.h"

#include <string>

namespace quelvar {

// Names and texts are Windows-1252, as the program holds them.
class WindowsRegistry {
public:
    WindowsRegistry() = default;
    ~WindowsRegistry() { CloseKey(); }
    WindowsRegistry(const WindowsRegistry&) = delete;
    WindowsRegistry& operator=(const WindowsRegistry&) = delete;

    // Opens the key (path relative to HKEY_CURRENT_USER) with KEY_ALL_ACCESS; with
    // canCreate the key and its missing parents are created.
    bool OpenKey(const std::string& path, bool canCreate);
    // True when the value can be queried in the open key, whatever its type. Value names
    // compare without regard to case, as the registry does.
    bool ValueExists(const std::string& name);
    // Empty for a missing value or one without data; the text up to its first NUL for
    // REG_SZ and REG_EXPAND_SZ; any other type throws Error "Ungültiger Datentyp für '%s'",
    // data of more than kMaxValueBytes Error "Der Wert '%s' ist größer als 16 MiB und wird
    // nicht gelesen" (without loading it).
    std::string ReadString(const std::string& name);
    // Stores the text as REG_SZ. Throws Error "Fehler beim Setzen der Daten für '%s'".
    void WriteString(const std::string& name, const std::string& text);
    // As WriteString, for a text given as UTF-16 (a path as the system reports it).
    void WriteWide(const std::string& name, const std::wstring& text);
    bool DeleteValue(const std::string& name);
    // The named subkey of the open key (of HKEY_CURRENT_USER when none is open) with
    // everything below it; true when something was removed.
    bool DeleteKey(const std::string& name);
    void CloseKey();

private:
    void* key_ = nullptr; // HKEY
};

// The settings store on Windows: HKEY_CURRENT_USER itself. Each call opens its one key for
// that call only; nothing is kept besides the values, so nothing is left after a removal.
class RegistrySettings final : public SettingsStore {
public:
    bool ValueExists(const std::string& key, const std::string& name) override;
    std::string ReadString(const std::string& key, const std::string& name) override;
    void WriteString(const std::string& key, const std::string& name,
                     const std::string& text) override;
    void DeleteKey(const std::string& parent, const std::string& name) override;
    void RemoveWhatIsLeft() override {}
};

// Windows-1252 text as UTF-16, and back (a character without a Windows-1252 form: "?").
std::wstring WideFromCp1252(const std::string& cp1252);
std::string Cp1252FromWide(const std::wstring& wide);

} // namespace quelvar
