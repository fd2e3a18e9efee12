// Removing the program on Windows: a batch file beside the executable deletes it once the
// program has ended, then the files its archive put beside it, then itself.
#include "settings/self_removal.h"

#include "os/file_io.h"
#include "os/io_error.h"
#include "settings/autostart.h"
#include "settings/batch_script.h"
#include "settings/settings.h"
#include "text/error.h"

#include <windows.h>
// The program's own functions of these names, not the system's.
#undef FormatMessage
#undef ReplaceFile

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

namespace quelvar {

namespace fs = std::filesystem;

namespace {

// Far above the archive's list (about 30 lines).
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;
// The list of what the archive put beside the program (scripts/package-windows).
constexpr const wchar_t* kInstalledFilesList = L"installed-files.txt";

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

// The files the archive put beside the program, from its list: plain names below the
// folder (no drive, no "..", never the program or the script), each a file that exists.
void ReadCompanions(const fs::path& executable, const fs::path& script,
                    std::vector<fs::path>& files, std::vector<fs::path>& folders) {
    const fs::path folder = executable.parent_path();
    OpenedFile list = OpenRegularFile(folder / kInstalledFilesList, kMaxListBytes);
    std::string text;
    if (list.status != ReadStatus::kOk ||
        ReadToEnd(list.fd.Get(), kMaxListBytes, text) != ReadStatus::kOk)
        return;
    std::set<fs::path> subfolders;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.find(':') != std::string::npos || line.front() == '\\' ||
            line.front() == '/')
            continue;
        const fs::path relative = fs::u8path(line).lexically_normal();
        if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
            continue;
        const fs::path file = folder / relative;
        std::error_code error;
        if (file == executable || file == script ||
            !fs::is_regular_file(fs::symlink_status(file, error)))
            continue;
        files.push_back(file);
        for (fs::path up = relative.parent_path(); !up.empty(); up = up.parent_path())
            subfolders.insert(up);
    }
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
    if (const int error = ReplaceFile(path, text); error != 0)
        throw Error(IoErrorText(WindowsErrorCode(error)));
}

fs::path RemoveQuelvar(SettingsStore& settings, const fs::path& autostartDir,
                       const fs::path& executable) {
    const fs::path script = ScriptPathFor(executable, ".bat");
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    ReadCompanions(executable, script, files, folders);
    std::vector<std::string> fileTexts;
    std::vector<std::string> folderTexts;
    for (const fs::path& file : files)
        fileTexts.push_back(BatchPath(file));
    for (const fs::path& folder : folders)
        folderTexts.push_back(BatchPath(folder));
    // Written first: when it cannot be, nothing is deleted.
    WriteScript(script,
                BatchScriptText(BatchPath(executable), BatchPath(script), fileTexts, folderTexts));
    DeleteSettingsKey(settings, kProgramKeyName);
    settings.RemoveWhatIsLeft();
    DeleteAutostart(autostartDir, kAutostartValue);
    return script;
}

} // namespace quelvar
