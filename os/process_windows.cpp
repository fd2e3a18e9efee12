#include "os/process.h"

#include <windows.h>

#include <string>
#include <vector>

namespace quelvar {

namespace fs = std::filesystem;

fs::path SystemProcess::OwnPath() {
    // Long paths: the buffer grows until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return fs::path(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

void SystemProcess::StartHidden(const fs::path& script) {
    // The command interpreter runs the batch file: no AutoRun commands (/d), no delayed
    // expansion of "!" (/v:off). Its command line expands "%NAME%" even inside quotes, so
    // the folder is not named there: the batch file is started in its folder as
    // ".\<name>" (never one found along PATH). The name stands in quotes, which /c keeps
    // as they are when the whole command is quoted once more.
    wchar_t system[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    const std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
    const std::wstring folder = script.parent_path().native();
    std::wstring command =
        L"\"" + interpreter + L"\" /d /v:off /c \"\".\\" + script.filename().native() + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                         CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

void SystemProcess::ExitNow(int code) {
    ::ExitProcess(static_cast<UINT>(code));
}

} // namespace quelvar
