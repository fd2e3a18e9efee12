#pragma once
// Every change of the process environment goes through here.
//
// The environment is changed before the toolkit starts (its application object exists):
// from then on the toolkit's threads and the libraries it loads (fontconfig, the bus
// library) read it without any lock of this program's, and reading it while it changes is
// not safe. A change later is a fault of the program and ends it with a message.
#include <optional>
#include <string>

namespace quelvar {

void SetEnvironmentBeforeToolkit(const char* name, const std::string& value);
void UnsetEnvironmentBeforeToolkit(const char* name);

// The exceptions, while the toolkit runs, on its main thread and through its own lock on
// the environment (which its readers take): the Wayland activation token of a later start
// (XDG_ACTIVATION_TOKEN), which the toolkit's Wayland plug-in takes only from there when
// the window is activated; and, once the toolkit has taken what it needs (after the first
// frame), what the programs started later get back as the desktop gave it (the session
// bus, the platform, the session manager) or do not get at all (the launch's identifiers,
// DESKTOP_AUTOSTART_ID and DESKTOP_STARTUP_ID). Any other name ends the program. No value
// unsets the variable.
void SetEnvironmentWhileToolkitRuns(const char* name, const std::optional<std::string>& value);

} // namespace quelvar
