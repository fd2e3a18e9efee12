#pragma once
// The terminal a command-line start writes to, and how the texts there name the program.
#include <cstdio>
#include <string>

namespace quelvar {

// Connects the standard output and error streams to the terminal the program was started
// from, where the system does not do so by itself (a Windows program with windows is
// started without one: it then writes to its parent's console). Streams that already lead
// somewhere (a file, a pipe) are kept.
void UseParentConsole();

// Writes the UTF-8 text to the stream and flushes it; false when not all of it went. A
// Windows console gets it as UTF-16, so that it reads the same whatever the console's code
// page; a file or a pipe gets the UTF-8 bytes, as on Linux.
bool WriteText(std::FILE* stream, const std::string& text);

// Whether this is the console twin of the program with windows (Quelvar.com beside
// Quelvar.exe on Windows, which the command interpreter prefers for "Quelvar" and waits
// for); never on Linux.
bool IsConsoleTwin();

// Starts the program with windows beside the console twin, with the twin's arguments, and
// returns at once: the window stays, the console is free. The error (German) when it
// cannot be started; empty otherwise.
std::string StartWindowedProgram();

// The program as the user calls it on the terminal, for "Aufruf: …", "<name>: …" and
// "<name> --help" (UTF-8): the command "quelvar" on Linux; on Windows the program file's
// own name (Quelvar.exe, or whatever the user renamed it to).
std::string CommandName();

// The last line of the help: where the program is described in full (the manual page on
// Linux; on Windows the LIESMICH.txt of the program's archive). Ends with a line break.
std::string FurtherReading();

} // namespace quelvar
