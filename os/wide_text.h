#pragma once
// Text for the wide (UTF-16) calls of Windows.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// UTF-8 as UTF-16; a byte that is not part of UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// The same, but nothing for text that is not UTF-8 throughout.
std::optional<std::wstring> StrictWideFromUtf8(std::string_view utf8);
// A path (UTF-16 on Windows) as UTF-8, for the program's messages.
std::string Utf8OfPath(const std::filesystem::path& path);

} // namespace quelvar
