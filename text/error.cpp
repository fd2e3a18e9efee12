#include "text/error.h"

namespace quelvar {

std::string MessageWith(const std::string& pattern, const std::string& text) {
    std::string result = pattern;
    const auto at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, text);
    return result;
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace quelvar
