#include "os/console.h"

namespace quelvar {

// A POSIX program always has the streams it was started with.
void UseParentConsole() {}

// Installed as a command of that name, with a manual page.
std::string CommandName() { return "quelvar"; }

std::string FurtherReading() { return "Mehr in »man quelvar«.\n"; }

} // namespace quelvar
