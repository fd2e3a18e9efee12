#include "settings/autostart.h"

#include "platform/error.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

bool WriteAtomically(const std::filesystem::path& path, const std::string& text) {
    const std::string temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* data = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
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
        !WriteAtomically(path, AutostartEntryText(command)))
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
