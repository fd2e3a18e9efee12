#pragma once
#include <span>
#include <string_view>

namespace quelvar {

// The bytes of a picture compiled into the program, by its file name ("bg_blau.jpg");
// empty when there is no such file.
std::span<const unsigned char> EmbeddedFile(std::string_view name);

} // namespace quelvar
