#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// Program texts are 8-bit strings in the Windows-1252 code page; these convert them
// at the boundary to the toolkit and the system, which speak UTF-8.

// Every byte has a Unicode form (the five unassigned bytes map to their C1 controls).
std::string Cp1252ToUtf8(std::string_view cp1252);

// Gives nothing when the text is not valid UTF-8 or holds a character without a
// Windows-1252 form.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// The length of the well-formed UTF-8 character at the text's start, with its code point;
// 0 when the bytes there are none (an overlong form, a surrogate, past U+10FFFF, cut off).
std::size_t Utf8Character(std::string_view text, char32_t& codePoint);

// True for well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);

} // namespace quelvar
