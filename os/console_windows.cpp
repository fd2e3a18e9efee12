#include "os/console.h"

#include "os/process.h"

#include <windows.h>

#include <cstdio>

namespace quelvar {

namespace {

bool Leads(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void UseParentConsole() {
    const bool out = Leads(STD_OUTPUT_HANDLE);
    const bool err = Leads(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The program's texts are UTF-8.
    ::SetConsoleOutputCP(CP_UTF8);
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}

// A Windows program is called by its file, which the user may have renamed: no package
// installs it under a fixed command. Without a name from the system, the archive's.
std::string CommandName() {
    const std::u8string name = SystemProcess().OwnPath().filename().u8string();
    if (name.empty())
        return "Quelvar.exe";
    return std::string(name.begin(), name.end());
}

// No manual pages on Windows; the archive's description lies beside the program.
std::string FurtherReading() { return "Mehr in »LIESMICH.txt« im Ordner des Programms.\n"; }

} // namespace quelvar
