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

namespace {

// Tries to delete the file until it is gone, at the label given. At most about a minute
// of attempts for all programs together (a second apart; ping is the pause every Windows
// has), so a file that can never be deleted does not keep the script running for ever.
std::string DeleteUntilGone(const std::string& quoted, const std::string& label) {
    return ":" + label + "\r\nErase " + quoted + "\r\nIf exist " + quoted +
           " If %quelvar_tries% LSS 60 "
           "(set /a quelvar_tries+=1 >nul & ping -n 2 127.0.0.1 >nul & Goto " +
           label + ")\r\n";
}

} // namespace

std::string BatchScriptText(const std::string& executable, const std::string& script,
                            const std::vector<std::string>& companionFiles,
                            const std::vector<std::string>& companionFolders,
                            const std::string& consoleTwin) {
    const std::string p = BatchQuoted(executable);
    const std::string b = BatchQuoted(script);
    std::string text = "@set quelvar_tries=0\r\n" + DeleteUntilGone(p, "1");
    if (companionFiles.empty() && companionFolders.empty() && consoleTwin.empty())
        return text + "Erase " + b + "\r\n";
    // A program that never went keeps what it needs to start (and to be removed again).
    text += "If exist " + p + " Goto 2\r\n";
    // The twin may still be answering on a console; it too keeps what it needs.
    if (const std::string t = BatchQuoted(consoleTwin); !consoleTwin.empty() && !t.empty())
        text += DeleteUntilGone(t, "3") + "If exist " + t + " Goto 2\r\n";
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
