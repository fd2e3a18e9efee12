#pragma once
// Starting the program at log-on: an entry in the desktop's autostart folder
// (${XDG_CONFIG_HOME:-$HOME/.config}/autostart/<name>.desktop). Its Exec line holds the
// command; the program only ever asks whether the entry exists.
#include <filesystem>
#include <string>

namespace quelvar {

// The name of the program's entry among them.
inline constexpr const char* kAutostartValue = "Quelvar";

// Names compare without regard to case, as value names do: any "<name>.desktop" in any
// case counts as the entry, whatever it is. An empty folder path stands for no folder.
bool AutostartValueExists(const std::filesystem::path& folder, const std::string& name);
// Writes the entry atomically with the command (already quoted for an Exec line) as Exec,
// replacing an entry of that name in any case (never adding a second one) and never
// writing through a link. Throws Error "Fehler beim Setzen der Daten für '<name>'" when it
// can't be written, and for a command that is not UTF-8 (no desktop would start it).
void WriteAutostart(const std::filesystem::path& folder, const std::string& name,
                    const std::string& command);
// Removes the entry in each spelling of its name (a link, never what it leads to; never a
// folder); creates the folder where none existed; reports nothing.
void DeleteAutostart(const std::filesystem::path& folder, const std::string& name);

// A path as one quoted Exec argument: in double quotes, with ", `, $ and \ escaped and
// "%" doubled.
std::string QuoteExecArgument(const std::string& path);
// The text of the desktop entry that starts the command at log-on; its TryExec names the
// program the command starts.
std::string AutostartEntryText(const std::string& command);

} // namespace quelvar
