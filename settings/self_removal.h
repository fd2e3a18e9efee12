#pragma once
// Removing the program: a small script beside the executable deletes the executable once
// the program has ended, then itself.
#include <filesystem>
#include <string>

namespace quelvar {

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

// The text of an input/output error by its Windows error code.
std::string IoErrorText(int windowsCode);
// The Windows error code that stands for a POSIX errno value.
int WindowsErrorCode(int posixError);

} // namespace quelvar
