#pragma once
// Removing the program: a small script beside the executable deletes the executable once
// the program has ended, then itself.
#include "os/io_error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar {

class SettingsStore;

// The message for a program that belongs to an installed package (the package's build marks
// the program so); said instead of the removal's question.
inline constexpr const char* kInstalledByPackageMessage =
    "Quelvar wurde mit der Paketverwaltung installiert und kann nur mit ihr entfernt werden: "
    "„sudo apt remove quelvar“";

// How a removal that cannot finish begins its message; the reason follows.
inline constexpr std::string_view kNotRemoved = "Quelvar wurde nicht entfernt: ";
// The heading and the first ten of the files, each on a line of its own, and how many more.
std::string NamedFiles(std::string heading, const std::vector<std::string>& files);

// The executable's path with its extension (from the file name's last dot on) replaced by
// the given one; a file name without a dot gets it appended.
std::filesystem::path ScriptPathFor(const std::filesystem::path& executable,
                                    const std::string& extension);

// The POSIX sh form: tries to delete the executable while it exists, a bounded number of
// times with a pause between, then deletes itself. Paths stand in single quotes.
std::string ShellScriptText(const std::string& executable, const std::string& script);

// Writes the script through the one file-writing helper, replacing a file or link of that
// name (never writing through a link). Throws Error with the input/output
// error's text ("Dateizugriff verweigert", ...) when it can't be created, written or closed.
void WriteScript(const std::filesystem::path& path, const std::string& text);

// Why the file could not be deleted by this process (an errno value); 0 when it can, or
// when there is nothing to delete. Looks at the folder's rights, the sticky bit and the
// immutable and append-only flags; changes nothing.
int WhyNotDeletable(const std::filesystem::path& file);
// Throws Error when the removal could not finish: for a program that cannot be deleted (or
// a script that cannot be made beside it) the input/output error the script write gives.
void CheckRemovable(const std::filesystem::path& executable);

// The list of installed files an install into a prefix puts beside the program:
// <folder of the executable>/../share/quelvar/installed-files.
std::filesystem::path InstalledFilesList(const std::filesystem::path& executable);

// What the removal takes away of an install into a prefix, decided before anything goes.
struct InstalledFilesPlan {
    std::vector<std::filesystem::path> files;      // regular files and links, to delete
    std::vector<std::filesystem::path> ownFolders; // share/quelvar and the like, when empty
    std::filesystem::path prefix;
};
// Reads and checks the whole list. The list counts only when another user could not have
// put it there: the program stands in <prefix>/bin; the list, share/quelvar, share and the
// prefix belong to this user or root and no one else may write them; the list is a
// regular file (no link) and names this very program. Otherwise the plan is empty.
// Of a list that counts, the files named that still exist and may be removed go: regular
// files and links (the link itself) whose folder lies below the prefix, never a folder,
// never the program or its removal script (the script deletes the one, then itself).
// Throws Error, in German, naming what cannot be removed: a list too large or unreadable,
// listed files this process may not delete.
InstalledFilesPlan PlanInstalledFilesRemoval(const std::filesystem::path& executable);
// Deletes the plan's files, then the program's own folders that are empty now.
void RemoveInstalledFiles(const InstalledFilesPlan& plan);
// Both at once. A missing list: nothing.
void RemoveInstalledFiles(const std::filesystem::path& executable);

// The removal after the user's Yes, up to starting the script: checks first that it can
// finish (CheckRemovable, the list of installed files) and writes the script, and only then
// deletes the settings (with what the store keeps besides them), the autostart entry and
// the installed files. Gives the script's path. Throws Error, with nothing changed, when it
// cannot finish.
std::filesystem::path RemoveQuelvar(SettingsStore& settings,
                                    const std::filesystem::path& autostartDir,
                                    const std::filesystem::path& executable);

} // namespace quelvar
