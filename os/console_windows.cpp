#include "os/console.h"

#include "os/io_error.h"
#include "os/process.h"
#include "os/wide_text.h"

#include <windows.h>

#include <io.h>

#include <filesystem>
#include <string_view>

namespace quelvar {

namespace {

bool Leads(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The arguments of the program's command line: what follows its own name, which ends at
// the next quote when it starts with one and at the first blank otherwise (as the C
// runtime reads it).
std::wstring_view Arguments(std::wstring_view line) {
    std::size_t end =
        line.empty() || line.front() != L'"' ? line.find_first_of(L" \t") : line.find(L'"', 1);
    if (end == std::wstring_view::npos)
        return {};
    if (line.front() == L'"')
        ++end;
    return line.substr(end);
}

} // namespace

void UseParentConsole() {
    const bool out = Leads(STD_OUTPUT_HANDLE);
    const bool err = Leads(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}

bool WriteText(std::FILE* stream, const std::string& text) {
    if (std::fflush(stream) != 0)
        return false;
    // A program with windows started without a console has no file behind its streams
    // (a negative number), which the C runtime must not be asked about.
    const int fd = ::_fileno(stream);
    const HANDLE handle =
        fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
               std::fflush(stream) == 0;
    // The console's code page (the OEM one, 850 in Germany) would show UTF-8 bytes as
    // other letters.
    const std::wstring wide = WideFromUtf8(text);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        if (!::WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                             &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

bool IsConsoleTwin() {
    const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

std::string StartWindowedProgram() {
    const std::filesystem::path own = SystemProcess().OwnPath();
    std::filesystem::path program = own;
    program.replace_extension(L".exe");
    // A twin renamed to .exe would start itself again and again.
    if (own.empty() || program == own)
        return "Das Programm mit dem Fenster (.exe) ist nicht zu finden.";
    std::wstring command = L"\"" + program.native() + L"\" ";
    command += Arguments(::GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles go along: the window must not keep a pipe of the console open.
    if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return "»" + Utf8OfPath(program) + "« kann nicht gestartet werden (" +
               IoErrorText(static_cast<int>(::GetLastError())) + ").";
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

// A Windows program is called by its file, which the user may have renamed: no package
// installs it under a fixed command. Without a name from the system, the archive's.
std::string CommandName() {
    const std::string name = Utf8OfPath(SystemProcess().OwnPath().filename());
    return name.empty() ? "Quelvar.exe" : name;
}

// No manual pages on Windows; the archive's description lies beside the program.
std::string FurtherReading() {
    return "Mehr in »LIESMICH.txt« im Ordner des Programms.\n";
}

} // namespace quelvar
