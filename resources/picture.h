#pragma once
// Decoding of the program's pictures with libjpeg and libpng.
#include <cstdint>
#include <functional>
#include <span>

namespace quelvar {

// Memory for a decoder's pixels, asked for once the size is known: height rows of
// width * 4 bytes one after the other, or nullptr when there is none. Must not throw.
using PixelRows = std::function<std::uint8_t*(int width, int height, bool hasAlpha)>;
// Decodes a JPEG or PNG picture, chosen by the data's signature: each pixel the 32-bit word
// 0xAARRGGBB in the machine's byte order (the toolkit's ARGB32 and RGB32), not
// premultiplied, written straight into the memory `rows` gives: no copy and no conversion
// afterwards. Alpha is 255 for pictures without one. Throws Error with a short description
// when the data is not a whole, valid picture.
void DecodePictureArgb32(std::span<const unsigned char> data, const PixelRows& rows);

} // namespace quelvar
