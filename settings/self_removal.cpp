#include "settings/self_removal.h"

#include "platform/error.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quelvar {

std::filesystem::path ScriptPathFor(const std::filesystem::path& executable,
                                    const std::string& extension) {
    std::string name = executable.filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return executable.parent_path() / (name + extension);
}

namespace {

std::string DoublePercent(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

std::string SingleQuoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string BatchScriptText(const std::string& executable, const std::string& script) {
    const std::string p = "\"" + DoublePercent(executable) + "\"";
    const std::string b = "\"" + DoublePercent(script) + "\"";
    return ":1\r\n"
           "Erase " + p + "\r\n"
           "If exist " + p + " Goto 1\r\n"
           "Erase " + b + "\r\n";
}

std::string ShellScriptText(const std::string& executable, const std::string& script) {
    const std::string p = SingleQuoted(executable);
    const std::string b = SingleQuoted(script);
    // At most about a minute of attempts, so a file that can never be deleted does not
    // keep the script running for ever.
    return "#!/bin/sh\n"
           "tries=0\n"
           "while [ -e " + p + " ] || [ -L " + p + " ]; do\n"
           "    rm -f " + p + " 2>/dev/null\n"
           "    tries=$((tries + 1))\n"
           "    [ \"$tries\" -ge 600 ] && break\n"
           "    [ -e " + p + " ] && sleep 0.1\n"
           "done\n"
           "rm -f " + b + "\n";
}

int WindowsErrorCode(int posixError) {
    switch (posixError) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case ENOSPC:
        return 112;
    default:
        return 1000 + posixError;
    }
}

std::string IoErrorText(int windowsCode) {
    switch (windowsCode) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ungültiger Dateiname";
    case 4: return "Zu viele geöffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    default: return "E/A-Fehler " + std::to_string(windowsCode);
    }
}

void WriteScript(const std::filesystem::path& path, const std::string& text) {
    auto fail = [](int error) { throw Error(IoErrorText(WindowsErrorCode(error))); };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0)
        fail(errno);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0)
        fail(errno);
}

} // namespace quelvar
