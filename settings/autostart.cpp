#include "settings/autostart.h"

#include "text/ascii.h"
#include "text/cp1252.h"
#include "text/error.h"
#include "os/file_io.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace quelvar {
namespace {

namespace fs = std::filesystem;

// The entries of the folder whose name is "<name>.desktop" in any case (a value of that
// name, as the registry compares names), whatever each is; the exact spelling first.
std::vector<fs::path> Entries(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    // No folder at all (no configuration folder): never one relative to the working folder.
    if (folder.empty())
        return found;
    const std::string wanted = name + ".desktop";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (EqualNoCase(it->path().filename().string(), wanted))
            found.push_back(it->path());
    std::sort(found.begin(), found.end(), [&](const fs::path& a, const fs::path& b) {
        const bool exactA = a.filename() == wanted;
        const bool exactB = b.filename() == wanted;
        return exactA != exactB ? exactA : a < b;
    });
    return found;
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// The escapes of a desktop entry's string values.
std::string EscapeValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The program an Exec command starts: its first argument with the quoting undone (the form
// QuoteExecArgument writes, or a plain word) and "%%" turned back into "%".
std::string ExecProgram(const std::string& command) {
    std::string program;
    std::size_t i = 0;
    const bool quoted = !command.empty() && command[0] == '"';
    if (quoted)
        ++i;
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted && c == '"')
            break;
        if (!quoted && c == ' ')
            break;
        // A backslash escape inside the quotes, or the second "%" of "%%": the next one.
        const bool escaped = quoted && c == '\\';
        const bool percent = c == '%' && i + 1 < command.size() && command[i + 1] == '%';
        if ((escaped || percent) && i + 1 < command.size())
            ++i;
        program += command[i];
    }
    return program;
}

} // namespace

bool AutostartValueExists(const std::filesystem::path& folder, const std::string& name) {
    // Whatever it holds, even a folder of that name, counts as on.
    return !Entries(folder, name).empty();
}

void WriteAutostart(const std::filesystem::path& folder, const std::string& name,
                    const std::string& command) {
    const auto failure = [&] {
        return Error(MessageWith("Fehler beim Setzen der Daten für '%s'", name));
    };
    const std::string text = AutostartEntryText(command);
    // An entry that is not UTF-8 is refused by the desktops: it would never start.
    if (folder.empty() || !IsValidUtf8(text))
        throw failure();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An entry of that name in another case is the one replaced: never a second one.
    const std::vector<fs::path> entries = Entries(folder, name);
    const fs::path path = entries.empty() ? folder / (name + ".desktop") : entries.front();
    if (IsFolder(path) || WriteFileAtomically(path, text, {.mode = 0644}) != 0)
        throw failure();
}

void DeleteAutostart(const std::filesystem::path& folder, const std::string& name) {
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Each spelling goes; a link goes, never what it leads to; a folder stays.
    for (const fs::path& entry : Entries(folder, name))
        if (!IsFolder(entry))
            std::filesystem::remove(entry, error);
}

std::string QuoteExecArgument(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        // A lone "%" would be read as a field code, even inside quotes.
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

std::string AutostartEntryText(const std::string& command) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quelvar\n"
           "Comment=Vers des Tages beim Anmelden zeigen\n"
           // Once the program is gone (removed by the package manager), the session skips
           // the entry instead of failing at every log-in.
           "TryExec=" + EscapeValue(ExecProgram(command)) + "\n"
           "Exec=" + EscapeValue(command) + "\n"
           "Icon=quelvar\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace quelvar
