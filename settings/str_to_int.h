#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// The standard conversion of a stored text to a 32-bit signed integer: leading blanks,
// an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x";
// nothing may follow the digits and the number must lie in the 32-bit signed range.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As above; throws Error "'<text>' ist kein gültiger Integerwert" for any other text (a
// text of more than 100 bytes quoted by its first ones and "…").
std::int32_t StrToInt(const std::string& text);

} // namespace quelvar
