// Starting the program at log-on on Windows: the value under the per-user Run key.
#include "settings/autostart.h"

#include "os/wide_text.h"
#include "store/windows_registry.h"
#include "text/error.h"

namespace quelvar {

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

} // namespace

// The registry compares value names without regard to case: "quelvar" is the same value.
bool AutostartValueExists(const std::filesystem::path&, const std::string& name) {
    WindowsRegistry registry;
    return registry.OpenKey(kRunKey, false) && registry.ValueExists(name);
}

// The command is UTF-8 (a path as the program holds it); stored as the system's own text,
// so a path in any script starts at log-on.
void WriteAutostart(const std::filesystem::path&, const std::string& name,
                    const std::string& command) {
    const std::optional<std::wstring> wide = StrictWideFromUtf8(command);
    WindowsRegistry registry;
    if (!wide || wide->empty() || !registry.OpenKey(kRunKey, true))
        throw Error(MessageWith("Fehler beim Setzen der Daten für '%s'", name));
    registry.WriteWide(name, *wide);
}

void DeleteAutostart(const std::filesystem::path&, const std::string& name) {
    WindowsRegistry registry;
    if (registry.OpenKey(kRunKey, true) && registry.ValueExists(name))
        registry.DeleteValue(name);
}

// Windows starts the Run value's text as a command line: the path in double quotes, which
// no Windows path holds itself.
std::string QuoteExecArgument(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace quelvar
