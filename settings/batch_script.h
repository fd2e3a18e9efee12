#pragma once
// The Windows form of the removal script: a batch file beside the executable.
#include <string>
#include <vector>

namespace quelvar {

// Tries the executable a bounded number of times, about a second apart, until it is gone
// (its file can't be deleted while the program still runs); once it is gone, deletes each
// of the companion files that the program's package put beside it and removes the
// package's folders when they are empty; then deletes itself. A program that is still
// there after the last try keeps its companions, so that it still starts. The console
// twin, when given, is tried in the same way after the program (it may still run), and
// keeps the companions as well when it stays. Paths are 8-bit text as the command
// interpreter reads it; each stands in double quotes with "%" doubled, so no path can
// expand a variable or end its quotes. Lines end in CR LF.
std::string BatchScriptText(const std::string& executable, const std::string& script,
                            const std::vector<std::string>& companionFiles = {},
                            const std::vector<std::string>& companionFolders = {},
                            const std::string& consoleTwin = {});

// The path as one argument of a batch file's command: in double quotes, "%" doubled.
// Empty for a path that holds a double quote or a line break, which no Windows path does.
std::string BatchQuoted(const std::string& path);

} // namespace quelvar
