#pragma once
// Decoding of the program's pictures with libjpeg and libpng.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quelvar {

// Pixels as 8-bit RGBA rows, top to bottom; alpha is 255 for pictures without one.
struct RawPicture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba;
};

// Both throw Error with a short description when the data is not a whole, valid picture.
RawPicture DecodeJpeg(std::span<const unsigned char> data);
RawPicture DecodePng(std::span<const unsigned char> data);
// Chooses by the data's signature.
RawPicture DecodePicture(std::span<const unsigned char> data);

// Memory for a decoder's pixels, asked for once the size is known: height rows of
// width * 4 bytes one after the other, or nullptr when there is none. Must not throw.
using PixelRows = std::function<std::uint8_t*(int width, int height, bool hasAlpha)>;
// As DecodePicture, each pixel the 32-bit word 0xAARRGGBB in the machine's byte order (the
// toolkit's ARGB32 and RGB32), not premultiplied, written straight into the memory `rows`
// gives: no copy and no conversion afterwards. Alpha is 255 for pictures without one.
void DecodePictureArgb32(std::span<const unsigned char> data, const PixelRows& rows);

} // namespace quelvar
