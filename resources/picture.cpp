#include "resources/picture.h"

#include "text/error.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace quelvar {
namespace {

constexpr bool kBigEndian = std::endian::native == std::endian::big;

struct JpegErrorManager {
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to this base back to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // libjpeg requires that error_exit does not return, so control goes back to DecodeJpegInto.
    std::longjmp(manager->jump, 1);
}

// Warnings (such as premature end of data) count as damage: a picture must be whole.
void JpegEmitMessage(j_common_ptr info, int level) {
    // Trace messages, level 0 and up, are dropped.
    if (level < 0)
        JpegErrorExit(info);
}

// Kept free of objects with destructors, since libjpeg reports errors by longjmp.
bool DecodeJpegInto(std::span<const unsigned char> data, const PixelRows& rows, char* message) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegEmitMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // The filler byte of the X spaces is 0xFF.
    info.out_color_space = kBigEndian ? JCS_EXT_XRGB : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    std::uint8_t* pixels = rows(width, static_cast<int>(info.output_height), false);
    if (pixels == nullptr) {
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Handed to libpng as both its read pointer and its error pointer, so the callbacks share it.
struct PngReadState {
    std::span<const unsigned char> data;
    std::size_t offset = 0;
    char message[256] = {};
    // Lives outside the decoder's frame: libpng reports errors by longjmp, which would
    // skip the destructor of a local vector.
    std::vector<png_bytep> rows;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // Since offset never exceeds the size, the subtraction cannot wrap. With 100 bytes, offset 96
    // and length 8, 4 < 8 is an error.
    if (state->data.size() - state->offset < length)
        png_error(png, "unexpected end of data");
    std::memcpy(out, state->data.data() + state->offset, length);
    state->offset += length;
}

void PngError(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

// Unlike JPEG warnings, these do not fail the decode.
void PngWarning(png_structp, png_const_charp) {}

bool DecodePngInto(PngReadState& state, const PixelRows& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (!png) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, PngRead);
    png_read_info(png, info);
    const png_byte colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                          png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (kBigEndian) {
        // A, R, G, B
        png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    } else {
        // B, G, R, A: the words on a little-endian machine
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        png_error(png, "unsupported pixel format");
    std::uint8_t* pixels = rows(width, height, hasAlpha);
    if (pixels == nullptr)
        png_error(png, "out of memory");
    state.rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        state.rows[static_cast<std::size_t>(y)] =
            pixels + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void DecodeJpeg(std::span<const unsigned char> data, const PixelRows& rows) {
    char message[JMSG_LENGTH_MAX] = {};
    if (data.empty())
        throw Error("JPEG-Bild ist leer");
    if (!DecodeJpegInto(data, rows, message))
        throw Error(std::string("JPEG-Bild ist beschädigt: ") + message);
}

void DecodePng(std::span<const unsigned char> data, const PixelRows& rows) {
    PngReadState state;
    state.data = data;
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        throw Error("PNG-Bild ist beschädigt: keine PNG-Signatur");
    if (!DecodePngInto(state, rows))
        throw Error(std::string("PNG-Bild ist beschädigt: ") + state.message);
}

bool IsPng(std::span<const unsigned char> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

} // namespace

void DecodePictureArgb32(std::span<const unsigned char> data, const PixelRows& rows) {
    if (IsPng(data))
        DecodePng(data, rows);
    else
        DecodeJpeg(data, rows);
}

} // namespace quelvar
