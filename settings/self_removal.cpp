#include "settings/self_removal.h"

#include "platform/error.h"
#include "platform/file_io.h"

#include <cerrno>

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
    // The name itself is replaced: a link standing there goes, what it leads to stays.
    const int error = ReplaceFile(path, text, {.mode = 0700});
    if (error != 0)
        throw Error(IoErrorText(WindowsErrorCode(error)));
}

} // namespace quelvar
