#pragma once
#include <stdexcept>
#include <string>

namespace quelvar {

// An operation that failed with a message meant for the user (German, UTF-8).
// Handlers let it pass; the application's guard shows it in the standard error box.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the first "%s" of a message pattern with the given text.
std::string MessageWith(const std::string& pattern, const std::string& text);

// The text of the standard error box: a full stop is added when the message's last
// character sorts after the full stop.
std::string ErrorBoxText(const std::string& message);

} // namespace quelvar
