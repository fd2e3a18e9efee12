#pragma once
// Text for the wide (UTF-16) calls of Windows.
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// UTF-8 as UTF-16; a byte that is not part of UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// The same, but nothing for text that is not UTF-8 throughout.
std::optional<std::wstring> StrictWideFromUtf8(std::string_view utf8);

} // namespace quelvar
