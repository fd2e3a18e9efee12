#include "os/console.h"

namespace quelvar {

// A POSIX program always has the streams it was started with.
void UseParentConsole() {}

// A terminal takes the UTF-8 bytes as they are.
bool WriteText(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

bool IsConsoleTwin() {
    return false;
}

std::string StartWindowedProgram() {
    return {};
}

// Installed as a command of that name, with a manual page.
std::string CommandName() {
    return "quelvar";
}

std::string FurtherReading() {
    return "Mehr in »man quelvar«.\n";
}

} // namespace quelvar
