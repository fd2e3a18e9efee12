#include "settings/autostart.h"

#include "platform/error.h"
#include "platform/file_io.h"

namespace quelvar {
namespace {

std::filesystem::path EntryPath(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + ".desktop");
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

} // namespace

bool AutostartValueExists(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    // Whatever it holds, even a folder of that name, counts as on.
    return std::filesystem::exists(std::filesystem::symlink_status(EntryPath(folder, name), error));
}

void WriteAutostart(const std::filesystem::path& folder, const std::string& name,
                    const std::string& command) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto path = EntryPath(folder, name);
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error)) ||
        ReplaceFile(path, AutostartEntryText(command), {.mode = 0644}) != 0)
        throw Error(FormatMessage("Fehler beim Setzen der Daten für '%s'", name));
}

void DeleteAutostart(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto path = EntryPath(folder, name);
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        std::filesystem::remove(path, error);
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
           "Exec=" + EscapeValue(command) + "\n"
           "Icon=quelvar\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace quelvar
