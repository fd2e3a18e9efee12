#pragma once
// What the Windows test tools (stand_in, window_probe) share; each stays one file of its
// own, linked statically, so that Wine finds no libraries to look for.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace quelvar::testing {

inline std::string Utf8(const std::wstring& wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

// The tool's command line (its name first) as the system has it, not in the 8-bit code page.
inline std::vector<std::wstring> WideArguments() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> arguments(argv, argv + (argv ? argc : 0));
    ::LocalFree(argv);
    return arguments;
}

} // namespace quelvar::testing
