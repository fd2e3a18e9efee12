#pragma once
// The terminal a command-line start writes to, and how the texts there name the program.
#include <string>

namespace quelvar {

// Connects the standard output and error streams to the terminal the program was started
// from, where the system does not do so by itself (a Windows program with windows is
// started without one: it then writes to its parent's console, in UTF-8). Streams that
// already lead somewhere (a file, a pipe) are kept.
void UseParentConsole();

// The program as the user calls it on the terminal, for "Aufruf: …", "<name>: …" and
// "<name> --help" (UTF-8): the command "quelvar" on Linux; on Windows the program file's
// own name (Quelvar.exe, or whatever the user renamed it to).
std::string CommandName();

// The last line of the help: where the program is described in full (the manual page on
// Linux; on Windows the LIESMICH.txt of the program's archive). Ends with a line break.
std::string FurtherReading();

} // namespace quelvar
