#pragma once
// Names compared as the registry compares key and value names: ASCII letters without
// regard to case, every other byte (also a Windows-1252 umlaut) as it is.
#include <string_view>

namespace quelvar {

char LowerAscii(char c);
// Below zero, zero or above zero as a sorts before, with or after b.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

} // namespace quelvar
