#include "settings/batch_script.h"

namespace quelvar {

std::string BatchQuoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            return {};
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

std::string BatchScriptText(const std::string& executable, const std::string& script,
                            const std::vector<std::string>& companionFiles,
                            const std::vector<std::string>& companionFolders) {
    const std::string p = BatchQuoted(executable);
    const std::string b = BatchQuoted(script);
    // At most about a minute of attempts (a second apart; ping is the pause every Windows
    // has), so a file that can never be deleted does not keep the script running for ever.
    std::string text = "@set quelvar_tries=0\r\n"
                       ":1\r\n"
                       "Erase " +
                       p +
                       "\r\n"
                       "If exist " +
                       p +
                       " If %quelvar_tries% LSS 60 "
                       "(set /a quelvar_tries+=1 >nul & ping -n 2 127.0.0.1 >nul & Goto 1)\r\n";
    if (companionFiles.empty() && companionFolders.empty())
        return text + "Erase " + b + "\r\n";
    // A program that never went keeps what it needs to start (and to be removed again).
    text += "If exist " + p + " Goto 2\r\n";
    for (const std::string& file : companionFiles)
        if (const std::string quoted = BatchQuoted(file); !quoted.empty())
            text += "Erase " + quoted + "\r\n";
    // Only empty folders go: "rd" without /s leaves a folder that still holds anything.
    for (const std::string& folder : companionFolders)
        if (const std::string quoted = BatchQuoted(folder); !quoted.empty())
            text += "rd " + quoted + " 2>nul\r\n";
    return text + ":2\r\nErase " + b + "\r\n";
}

} // namespace quelvar
