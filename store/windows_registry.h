#pragma once
// The per-user registry of Windows itself (HKEY_CURRENT_USER), through the Win32 calls; and
// the registry as the settings store.
#include "store/registry_store.h"

#include <string>

namespace quelvar {

// Keys are opened with KEY_ALL_ACCESS; an empty key path is never opened or deleted.
class WindowsRegistry final : public Registry {
public:
    WindowsRegistry() = default;
    ~WindowsRegistry() override { WindowsRegistry::CloseKey(); }

    bool OpenKey(const std::string& path, bool canCreate) override;
    bool ValueExists(const std::string& name) override;
    std::string ReadString(const std::string& name) override;
    void WriteString(const std::string& name, const std::string& text) override;
    // As WriteString, for a text given as UTF-16 (a path as the system reports it).
    void WriteWide(const std::string& name, const std::wstring& text);
    bool DeleteValue(const std::string& name);
    bool DeleteKey(const std::string& name) override;
    void CloseKey() override;

private:
    void* key_ = nullptr; // HKEY
};

// The settings store on Windows: HKEY_CURRENT_USER itself. Nothing is kept besides the
// values, so nothing is left after a removal.
class RegistrySettings final : public RegistryStore {
public:
    void RemoveWhatIsLeft() override {}

private:
    std::unique_ptr<Registry> NewRegistry() override;
};

// Windows-1252 text as UTF-16, and back (a character without a Windows-1252 form: "?").
std::wstring WideFromCp1252(const std::string& cp1252);
std::string Cp1252FromWide(const std::wstring& wide);

} // namespace quelvar
