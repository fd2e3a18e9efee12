#include "store/windows_registry.h"

#include "os/wide_text.h"

#include "text/cp1252.h"
#include "text/error.h"

#include <windows.h>

namespace quelvar {

std::wstring WideFromCp1252(const std::string& cp1252) {
    return WideFromUtf8(Cp1252ToUtf8(cp1252));
}

std::string Cp1252FromWide(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int n = ::WideCharToMultiByte(1252, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, "?", nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(1252, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, "?",
                          nullptr);
    return out;
}

bool WindowsRegistry::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    if (path.empty())
        return false;
    HKEY key = nullptr;
    const std::wstring wide = WideFromCp1252(path);
    const LONG result =
        canCreate
            ? ::RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            : ::RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return false;
    key_ = key;
    return true;
}

bool WindowsRegistry::ValueExists(const std::string& name) {
    return key_ && ::RegQueryValueExW(static_cast<HKEY>(key_), WideFromCp1252(name).c_str(),
                                      nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::string WindowsRegistry::ReadString(const std::string& name) {
    if (!key_)
        return {};
    const std::wstring wideName = WideFromCp1252(name);
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(static_cast<HKEY>(key_), wideName.c_str(), nullptr, &type, nullptr,
                           &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw Error(MessageWith("Ungültiger Datentyp für '%s'", name));
    if (size > kMaxValueBytes)
        throw Error(
            MessageWith("Der Wert '%s' ist größer als 16 MiB und wird nicht gelesen", name));
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    if (::RegQueryValueExW(static_cast<HKEY>(key_), wideName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS)
        return {};
    // The text up to its first NUL; a value stored without one ends where its data ends.
    data.resize(got / sizeof(wchar_t));
    return Cp1252FromWide(data.substr(0, data.find(L'\0')));
}

void WindowsRegistry::WriteString(const std::string& name, const std::string& text) {
    WriteWide(name, WideFromCp1252(text));
}

void WindowsRegistry::WriteWide(const std::string& name, const std::wstring& text) {
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!key_ ||
        ::RegSetValueExW(static_cast<HKEY>(key_), WideFromCp1252(name).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(text.c_str()), bytes) != ERROR_SUCCESS)
        throw Error(MessageWith("Fehler beim Setzen der Daten für '%s'", name));
}

bool WindowsRegistry::DeleteValue(const std::string& name) {
    return key_ && ::RegDeleteValueW(static_cast<HKEY>(key_), WideFromCp1252(name).c_str()) ==
                       ERROR_SUCCESS;
}

bool WindowsRegistry::DeleteKey(const std::string& name) {
    // An empty name would be the open key's whole content, which is never meant.
    if (name.empty())
        return false;
    return ::RegDeleteTreeW(key_ ? static_cast<HKEY>(key_) : HKEY_CURRENT_USER,
                            WideFromCp1252(name).c_str()) == ERROR_SUCCESS;
}

void WindowsRegistry::CloseKey() {
    if (key_)
        ::RegCloseKey(static_cast<HKEY>(key_));
    key_ = nullptr;
}

std::unique_ptr<Registry> RegistrySettings::NewRegistry() {
    return std::make_unique<WindowsRegistry>();
}

} // namespace quelvar
