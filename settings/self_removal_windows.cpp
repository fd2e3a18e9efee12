// Removing the program on Windows: a batch file beside the executable deletes it once the
// program has ended, then the files its archive put beside it, then itself.
#include "settings/self_removal.h"

#include "os/file_io.h"
#include "os/io_error.h"
#include "os/wide_text.h"
#include "settings/autostart.h"
#include "settings/batch_script.h"
#include "settings/settings.h"
#include "text/error.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

// Far above the archive's list (about 30 lines).
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;
// The list of what the archive put beside the program (scripts/package-windows).
constexpr const wchar_t* kInstalledFilesList = L"installed-files.txt";
// The command interpreter can neither go to nor delete anything at a longer path.
constexpr std::size_t kLongestPath = MAX_PATH - 1;

// A path too long for a line of the message box: its start and its end.
std::string ShownShortened(const fs::path& path) {
    constexpr std::size_t kHead = 24;
    constexpr std::size_t kTail = 40;
    const std::wstring& text = path.native();
    if (text.size() <= kHead + kTail + 1)
        return Utf8OfPath(path);
    return Utf8OfPath(text.substr(0, kHead)) + "…" + Utf8OfPath(text.substr(text.size() - kTail));
}

[[noreturn]] void Refuse(const std::string& why) {
    throw Error(std::string(kNotRemoved) + why);
}

// The text as the command interpreter reads a batch file: the console's (OEM) code page.
// Nothing when a character has no form there.
std::optional<std::string> ForBatch(const std::wstring& text) {
    if (text.empty())
        return std::string();
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(),
                                        static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(),
                          static_cast<int>(text.size()), out.data(), n, nullptr, &lossy);
    return out;
}

// A path of the program's folder in the batch file's code page: as it is, or with the
// folder's short (8.3) name, which is plain ASCII, when its name does not fit.
std::string BatchPath(const fs::path& path) {
    if (path.native().size() > kLongestPath)
        Refuse("der Pfad \"" + ShownShortened(path) + "\" ist länger als " +
               std::to_string(kLongestPath) +
               " Zeichen, mehr als die Eingabeaufforderung löschen kann");
    if (auto text = ForBatch(path.native()))
        return *text;
    wchar_t shortFolder[MAX_PATH] = {};
    const DWORD n = ::GetShortPathNameW(path.parent_path().c_str(), shortFolder, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        if (auto text = ForBatch(std::wstring(shortFolder) + L"\\" + path.filename().native()))
            return *text;
    throw Error("Der Pfad von Quelvar enthält Zeichen, die die Eingabeaufforderung nicht "
                "lesen kann: Quelvar kann sich nicht selbst entfernen");
}

// Why the file cannot be deleted now, as the user is told; empty when it can. Its
// read-only flag, the rights on it and a program that holds it open without letting it be
// deleted each keep it.
std::string WhyKept(const fs::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IoErrorText(static_cast<int>(::GetLastError()));
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return "schreibgeschützt";
    const HANDLE handle =
        ::CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION ? "von einem anderen Programm geöffnet"
                                                : IoErrorText(static_cast<int>(error));
    }
    ::CloseHandle(handle);
    return {};
}

bool IsLink(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether the file belongs to this user, to the administrators or to the system: no other
// user can have written it.
bool OwnedByUserOrSystem(const fs::path& file) {
    const HANDLE handle = ::CreateFileW(
        file.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                           &owner, nullptr, nullptr, nullptr, &descriptor);
    ::CloseHandle(handle);
    if (result != ERROR_SUCCESS)
        return false;
    bool trusted = owner != nullptr && (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                                        ::IsWellKnownSid(owner, WinLocalSystemSid));
    HANDLE token = nullptr;
    if (!trusted && owner != nullptr &&
        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            trusted =
                ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid) != 0;
        ::CloseHandle(token);
    }
    ::LocalFree(descriptor);
    return trusted;
}

// The text of the list of what the archive put beside the program; nothing when there is
// none. Refuses a list that is a link, another user's, too large or unreadable.
std::optional<std::string> ListText(const fs::path& list) {
    const std::string what = "die Liste der Dateien des Archivs \"" + Utf8OfPath(list) + "\" ";
    std::error_code error;
    if (!fs::exists(fs::symlink_status(list, error)) && !IsLink(list))
        return std::nullopt;
    if (IsLink(list))
        Refuse(what + "ist eine Verknüpfung");
    if (!OwnedByUserOrSystem(list))
        Refuse(what + "gehört einem anderen Benutzer");
    OpenedFile file = OpenRegularFile(list, kMaxListBytes);
    std::string text;
    ReadStatus status = file.status;
    if (status == ReadStatus::kOk)
        status = ReadToEnd(file.fd.Get(), kMaxListBytes, text);
    switch (status) {
    case ReadStatus::kOk:
        return text;
    case ReadStatus::kMissing:
        return std::nullopt;
    case ReadStatus::kTooLarge:
        Refuse(what + "ist größer als 1 MiB");
    case ReadStatus::kNotRegular:
        Refuse(what + "ist keine Datei");
    case ReadStatus::kFailed:
        break;
    }
    Refuse(what + "kann nicht gelesen werden (" +
           IoErrorText(WindowsErrorCode(file.error != 0 ? file.error : EIO)) + ")");
}

// The files the archive put beside the program, from its list: plain names below the
// folder (no drive, no "..", never the program or the script), each a file that exists.
// Refuses, before anything is deleted, a list that is not sound and listed files that
// cannot be deleted or that lie behind a link.
void ReadCompanions(const fs::path& executable, const fs::path& script,
                    std::vector<fs::path>& files, std::vector<fs::path>& folders) {
    const fs::path folder = executable.parent_path();
    const fs::path list = folder / kInstalledFilesList;
    const std::optional<std::string> text = ListText(list);
    if (!text)
        return;
    std::set<fs::path> subfolders;
    std::vector<std::string> refused;
    std::size_t start = 0;
    for (int number = 1; start < text->size(); ++number) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::optional<std::wstring> name = StrictWideFromUtf8(line);
        if (!name)
            Refuse("die Liste der Dateien des Archivs \"" + Utf8OfPath(list) + "\" ist in Zeile " +
                   std::to_string(number) + " kein UTF-8-Text");
        if (name->empty() || name->find(L':') != std::wstring::npos || name->front() == L'\\' ||
            name->front() == L'/')
            continue;
        const fs::path relative = fs::path(*name).lexically_normal();
        if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
            continue;
        const fs::path file = folder / relative;
        // A link on the way leads out of the folder: nothing behind it is deleted.
        fs::path through = folder;
        for (const fs::path& part : relative) {
            through /= part;
            if (IsLink(through))
                Refuse("der Weg zu \"" + Utf8OfPath(file) + "\" führt über die Verknüpfung \"" +
                       Utf8OfPath(through) + "\"");
        }
        std::error_code error;
        if (file == executable || file == script ||
            !fs::is_regular_file(fs::symlink_status(file, error)))
            continue;
        if (const std::string why = WhyKept(file); !why.empty()) {
            refused.push_back(Utf8OfPath(file) + " (" + why + ")");
            continue;
        }
        files.push_back(file);
        for (fs::path up = relative.parent_path(); !up.empty(); up = up.parent_path())
            subfolders.insert(up);
    }
    if (!refused.empty())
        Refuse(NamedFiles("Diese Dateien des Archivs können nicht gelöscht werden:", refused));
    // The deepest first, so that a folder is empty when its parent's turn comes.
    std::vector<fs::path> ordered(subfolders.begin(), subfolders.end());
    std::sort(ordered.begin(), ordered.end(), [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const fs::path& sub : ordered)
        folders.push_back(folder / sub);
}

} // namespace

fs::path ScriptPathFor(const fs::path& executable, const std::string& extension) {
    std::wstring name = executable.filename().native();
    const auto dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return executable.parent_path() / (name + fs::u8path(extension).native());
}

void WriteScript(const fs::path& path, const std::string& text) {
    if (const int error = WriteFileAtomically(path, text); error != 0)
        throw Error(IoErrorText(WindowsErrorCode(error)));
}

fs::path RemoveQuelvar(SettingsStore& settings, const fs::path& autostartDir,
                       const fs::path& executable) {
    const fs::path script = ScriptPathFor(executable, ".bat");
    // Everything that can be known beforehand is checked before anything is deleted.
    // The command line that starts the batch file names it without its folder, but would
    // still read "%" in its name as the start of a variable.
    if (script.filename().native().find(L'%') != std::wstring::npos)
        Refuse("der Name \"" + Utf8OfPath(executable.filename()) +
               "\" enthält ein Prozentzeichen, das die Eingabeaufforderung als Variable liest; "
               "nach dem Umbenennen der Datei kann Quelvar sich entfernen");
    const std::string program = BatchPath(executable);
    const std::string itself = BatchPath(script);
    if (const std::string why = WhyKept(executable); !why.empty())
        Refuse("\"" + Utf8OfPath(executable) + "\" kann nicht gelöscht werden (" + why + ")");
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    ReadCompanions(executable, script, files, folders);
    // The console twin of the archive may be running (an answer still being written): the
    // batch file waits for it as for the program.
    std::string twin;
    if (const auto it = std::find(files.begin(), files.end(), ScriptPathFor(executable, ".com"));
        it != files.end()) {
        twin = BatchPath(*it);
        files.erase(it);
    }
    std::vector<std::string> fileTexts;
    std::vector<std::string> folderTexts;
    for (const fs::path& file : files)
        fileTexts.push_back(BatchPath(file));
    for (const fs::path& folder : folders)
        folderTexts.push_back(BatchPath(folder));
    // Written first: when it cannot be, nothing is deleted.
    WriteScript(script, BatchScriptText(program, itself, fileTexts, folderTexts, twin));
    DeleteSettingsKey(settings, kProgramKeyName);
    settings.RemoveWhatIsLeft();
    DeleteAutostart(autostartDir, kAutostartValue);
    return script;
}

} // namespace quelvar
