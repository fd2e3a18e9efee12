// The compiled-in pictures: each decodes to its size with or without alpha, each comes at
// twice its size drawn anew, the files are in the forms the decoder is built for, and
// damaged data gives an error, not a crash.
#include "text/error.h"
#include "resources/picture.h"
#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// A picture as the program decodes it: each pixel the word 0xAARRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint32_t> words;

    // Channel c of the pixel at (x, y): 0 blue, 1 green, 2 red, 3 alpha.
    int At(int x, int y, int c) const {
        return static_cast<int>(words[static_cast<std::size_t>(y) * width + x] >> (8 * c) & 0xFF);
    }
};

Pixels Decode(std::span<const unsigned char> data) {
    Pixels picture;
    quelvar::DecodePictureArgb32(data, [&](int width, int height, bool hasAlpha) {
        picture.width = width;
        picture.height = height;
        picture.hasAlpha = hasAlpha;
        try {
            // Filled with a pattern, so that a pixel the decoder leaves out shows.
            picture.words.assign(static_cast<std::size_t>(width) * height, 0x12345678);
        } catch (const std::bad_alloc&) {
            return static_cast<std::uint8_t*>(nullptr);
        }
        return reinterpret_cast<std::uint8_t*>(picture.words.data());
    });
    return picture;
}

struct Expected {
    const char* name;
    int width;
    int height;
    bool alpha;
};

// Every picture the program carries at its own size (resources/CMakeLists.txt lists the
// same names): icons 16 x 16 in the small controls and 22 x 22 in the large ones.
const Expected kPictures[] = {
    {"bg_blau.jpg", 370, 155, false},      {"bg_paper.jpg", 370, 155, false},
    {"bg_vista.jpg", 370, 155, false},     {"bg_sonne.jpg", 370, 155, false},
    {"bg_rot.jpg", 370, 155, false},       {"bg_night.jpg", 370, 155, false},
    {"copy_16.png", 16, 16, true},         {"copy_22.png", 22, 22, true},
    {"open_16.png", 16, 16, true},         {"open_22.png", 22, 22, true},
    {"menu_16.png", 16, 16, true},         {"menu_22.png", 22, 22, true},
    {"prev_16.png", 16, 16, true},         {"prev_22.png", 22, 22, true},
    {"next_16.png", 16, 16, true},         {"next_22.png", 22, 22, true},
    {"answer_16.png", 16, 16, true},       {"answer_22.png", 22, 22, true},
    {"menu_design.png", 16, 16, true},     {"menu_close.png", 16, 16, true},
    {"app_16.png", 16, 16, true},          {"app_48.png", 48, 48, true},
    {"about_banner.jpg", 440, 80, false},  {"about_strip.jpg", 410, 6, false},
    {"about_logo.png", 128, 128, true},
};

// "copy_16.png" -> "copy_16@2x.png"
std::string DoubleSizeName(const std::string& name) {
    // Splits at the last dot, so the extension stays at the end. A name without a dot would make
    // the second substr throw std::out_of_range, so each table entry needs an extension.
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

// The pictures above and their 2x forms, at twice the size.
struct NamedPicture {
    std::string name;
    int width;
    int height;
    bool alpha;
};
std::vector<NamedPicture> AllPictures() {
    std::vector<NamedPicture> all;
    for (const Expected& e : kPictures) {
        all.push_back({e.name, e.width, e.height, e.alpha});
        all.push_back({DoubleSizeName(e.name), e.width * 2, e.height * 2, e.alpha});
    }
    return all;
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The size test must come first: the subtraction is unsigned and would wrap for a name shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Copies the embedded data into a vector of its own, which the tests can index, cut and change
// without touching the original.
std::vector<unsigned char> Bytes(std::string_view name) {
    const auto data = quelvar::EmbeddedFile(name);
    return {data.begin(), data.end()};
}

// Needs four bytes from the given offset on. Each of the upper bytes is widened before its shift,
// as a byte of 0x80 or more moved up by 24 would not fit a signed int. Bytes 00 00 01 72 give 370.
std::uint32_t BigEndian32(const std::vector<unsigned char>& d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
           (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// The frame marker of a JPEG file and its component count, walking the segments.
struct JpegFrame {
    // Stays 0 when no frame header is found, which matches no real marker, so the baseline check
    // fails for such a file.
    int marker = 0;
    int components = 0;
    int width = 0;
    int height = 0;
};
JpegFrame FindFrame(const std::vector<unsigned char>& d) {
    JpegFrame frame;
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return frame;
    // The start marker FF D8 has no length field, so the walk begins right after it.
    std::size_t at = 2;
    while (at + 4 <= d.size()) {
        if (d[at] != 0xFF)
            return frame;
        const int marker = d[at + 1];
        // The length is big-endian and counts its own two bytes but not the two of the marker.
        const std::size_t length = (std::size_t{d[at + 2]} << 8) | d[at + 3];
        // C0 to CF are the frame headers, apart from three codes in that range with other uses: C4
        // (Huffman tables), C8 (reserved) and CC (arithmetic coding conditions).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            frame.marker = marker;
            // After marker, length and one precision byte, the height comes before the width. For
            // a 370 x 155 picture the bytes are 00 9B, then 01 72.
            frame.height = (d[at + 5] << 8) | d[at + 6];
            frame.width = (d[at + 7] << 8) | d[at + 8];
            frame.components = d[at + 9];
            return frame;
        }
        // Marker plus length leads to the next segment: a length of 16 moves on by 18. Even a
        // length of 0 moves on by 2, so the loop ends.
        at += 2 + length;
    }
    return frame;
}

TEST(Pictures, EachDecodesToItsSize) {
    for (const NamedPicture& e : AllPictures()) {
        SCOPED_TRACE(e.name);
        const auto data = quelvar::EmbeddedFile(e.name);
        ASSERT_FALSE(data.empty());
        const Pixels picture = Decode(data);
        EXPECT_EQ(picture.width, e.width);
        EXPECT_EQ(picture.height, e.height);
        EXPECT_EQ(picture.hasAlpha, e.alpha);
        ASSERT_EQ(picture.words.size(), static_cast<std::size_t>(e.width) * e.height);
        if (!e.alpha) {
            bool opaque = true;
            for (const std::uint32_t word : picture.words)
                opaque = opaque && word >> 24 == 0xFF;
            EXPECT_TRUE(opaque);
        } else {
            // An icon has see-through pixels (its corners at least) and solid ones.
            bool clear = false, solid = false;
            for (const std::uint32_t word : picture.words) {
                clear = clear || word >> 24 < 0xFF;
                solid = solid || word >> 24 > 0;
            }
            EXPECT_TRUE(clear);
            EXPECT_TRUE(solid);
        }
        EXPECT_THROW(quelvar::DecodePictureArgb32(
                         data, [](int, int, bool) -> std::uint8_t* { return nullptr; }),
                     quelvar::Error)
            << "decoded without memory";
    }
}

// Each pixel is the word 0xAARRGGBB, not premultiplied: a PNG of four known pixels, and the
// red and the blue background in their colours.
TEST(Pictures, WordsHoldAlphaRedGreenBlue) {
    // 2 x 2, 8-bit RGBA: 11 22 33 44, FF 00 80 FF / 00 FF 00 00, 80 40 20 C0.
    const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78,
        0xDA, 0x63, 0x10, 0x54, 0x32, 0x76, 0xF9, 0xCF, 0xD0, 0xF0, 0x9F, 0x81, 0x01, 0x88,
        0x1A, 0x1C, 0x14, 0x0E, 0x00, 0x00, 0x31, 0x2A, 0x05, 0xC8, 0x2E, 0x8F, 0x48, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
    };
    const Pixels known = Decode(png);
    EXPECT_TRUE(known.hasAlpha);
    EXPECT_EQ(known.words,
              (std::vector<std::uint32_t>{0x44112233, 0xFFFF0080, 0x0000FF00, 0xC0804020}));

    // Channel means: red and blue in the right place for JPEG too.
    const auto means = [](const Pixels& p) {
        std::array<double, 4> sum{};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[static_cast<std::size_t>(c)] += p.At(x, y, c);
        for (double& s : sum)
            s /= static_cast<double>(p.width) * p.height;
        return sum;
    };
    const auto red = means(Decode(quelvar::EmbeddedFile("bg_rot.jpg")));
    const auto blue = means(Decode(quelvar::EmbeddedFile("bg_blau.jpg")));
    EXPECT_GT(red[2], red[0] + 50);
    EXPECT_GT(blue[0], blue[2] + 50);
}

// A 2x picture is the same picture as its 1x one with detail of its own: averaged down it
// gives the 1x picture back, and it is not the 1x picture with every pixel doubled (which
// looks blocky on a screen at twice the density). Icons are drawn anew from vector forms,
// so they differ clearly from a doubled grid; the painted pictures differ in fine detail.
TEST(Pictures, EachComesAtTwiceItsSizeWithDetailOfItsOwn) {
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        const Pixels one = Decode(quelvar::EmbeddedFile(e.name));
        const std::string twiceName = DoubleSizeName(e.name);
        const auto twiceData = quelvar::EmbeddedFile(twiceName);
        ASSERT_FALSE(twiceData.empty()) << twiceName;
        const Pixels two = Decode(twiceData);
        ASSERT_EQ(two.width, one.width * 2);
        ASSERT_EQ(two.height, one.height * 2);
        double halvedDifference = 0; // per channel, 0..255
        double doubledDifference = 0;
        std::size_t differingPixels = 0;
        std::size_t seen = 0;
        for (int y = 0; y < one.height; ++y) {
            for (int x = 0; x < one.width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            const int v = two.At(2 * x + dx, 2 * y + dy, c);
                            sum += v;
                            doubledDifference += std::abs(v - one.At(x, y, c));
                        }
                    halvedDifference += std::abs(sum / 4.0 - one.At(x, y, c));
                }
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        bool differs = false;
                        for (int c = 0; c < 4; ++c)
                            differs =
                                differs || two.At(2 * x + dx, 2 * y + dy, c) != one.At(x, y, c);
                        differingPixels += differs ? 1 : 0;
                    }
                seen += 1;
            }
        }
        halvedDifference /= static_cast<double>(seen) * 4;
        doubledDifference /= static_cast<double>(seen) * 16;
        const double differingShare = static_cast<double>(differingPixels) / (seen * 4.0);
        if (e.alpha) {
            // Outlines and curves lie elsewhere than on the doubled grid.
            EXPECT_GT(doubledDifference, 1.0);
            EXPECT_GT(differingShare, 0.2);
        } else {
            EXPECT_LT(halvedDifference, 4.0) << "not the same picture";
            EXPECT_GT(differingShare, 0.5) << "mostly the doubled 1x picture";
        }
    }
}

// An unknown name is answered with empty data and not with an exception, which is why other tests
// check for empty data before they use it.
TEST(Pictures, UnknownNameGivesNothing) {
    EXPECT_TRUE(quelvar::EmbeddedFile("bg_gruen.jpg").empty());
    EXPECT_TRUE(quelvar::EmbeddedFile("").empty());
    EXPECT_TRUE(quelvar::EmbeddedFile("app.svg").empty());
    EXPECT_TRUE(quelvar::EmbeddedFile("app@2x.svg").empty());
}

// Reads the header bytes directly and not through the decoders, so a fault in a decoder cannot
// hide a file in the wrong form.
TEST(Pictures, FilesAreBaselineJpegAndEightBitRgbaPng) {
    for (const NamedPicture& e : AllPictures()) {
        SCOPED_TRACE(e.name);
        const auto d = Bytes(e.name);
        if (EndsWith(e.name, ".jpg")) {
            const JpegFrame frame = FindFrame(d);
            EXPECT_EQ(frame.marker, 0xC0) << "not a baseline JPEG";
            EXPECT_EQ(frame.components, 3);
            EXPECT_EQ(frame.width, e.width);
            EXPECT_EQ(frame.height, e.height);
        } else {
            ASSERT_TRUE(EndsWith(e.name, ".png"));
            // 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13
            // and CRC 4. Every offset read below lies within them.
            ASSERT_GE(d.size(), 33u);
            const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            EXPECT_TRUE(std::equal(signature, signature + 8, d.begin()));
            EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 16), "IHDR");
            EXPECT_EQ(BigEndian32(d, 16), static_cast<std::uint32_t>(e.width));
            EXPECT_EQ(BigEndian32(d, 20), static_cast<std::uint32_t>(e.height));
            EXPECT_EQ(d[24], 8) << "bit depth";
            EXPECT_EQ(d[25], 6) << "colour type RGBA";
            EXPECT_EQ(d[28], 0) << "interlace";
        }
    }
}

// Where the first IDAT chunk's data begins.
std::size_t FirstIdatData(const std::vector<unsigned char>& d) {
    // The chunks start after the 8-byte signature.
    std::size_t at = 8;
    while (at + 8 <= d.size()) {
        const std::uint32_t length = BigEndian32(d, at);
        if (std::string(d.begin() + static_cast<long>(at) + 4, d.begin() + static_cast<long>(at) + 8) == "IDAT")
            return at + 8;
        // A chunk has 12 bytes around its data: length, type and CRC of 4 each. From IHDR at 8
        // with 13 data bytes the walk goes on to 33.
        at += 12 + length;
    }
    // 0 can stand for "not found", since chunk data never starts before byte 16.
    return 0;
}

TEST(Pictures, DamagedDataGivesAnError) {
    const auto jpeg = Bytes("bg_blau.jpg");
    const auto png = Bytes("about_logo.png");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());

    std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
    cases.emplace_back("empty", std::vector<unsigned char>{});
    cases.emplace_back("JPEG cut in half",
                       std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    cases.emplace_back("JPEG header only",
                       std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 200));
    cases.emplace_back("JPEG start marker only", std::vector<unsigned char>{0xFF, 0xD8});
    cases.emplace_back("PNG cut in half",
                       std::vector<unsigned char>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    cases.emplace_back("PNG signature only",
                       std::vector<unsigned char>(png.begin(), png.begin() + 8));
    cases.emplace_back("PNG without its end", std::vector<unsigned char>(png.begin(), png.end() - 12));
    {
        auto bad = png;
        const std::size_t idat = FirstIdatData(bad);
        ASSERT_GT(idat, 0u);
        bad[idat + 10] ^= 0x55; // the chunk's CRC no longer fits
        cases.emplace_back("PNG with a changed IDAT byte", bad);
    }
    {
        auto bad = png;
        bad[17] ^= 0x01; // the width in IHDR: its CRC no longer fits
        cases.emplace_back("PNG with a changed IHDR", bad);
    }
    {
        std::mt19937 random(7);
        std::vector<unsigned char> noise(4096);
        for (auto& b : noise)
            b = static_cast<unsigned char>(random());
        cases.emplace_back("random bytes", noise);
        noise[0] = 0xFF;
        noise[1] = 0xD8;
        cases.emplace_back("random bytes after a JPEG start", noise);
    }
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        try {
            const Pixels picture = Decode(data);
            ADD_FAILURE() << "decoded to " << picture.width << "x" << picture.height;
        } catch (const quelvar::Error& error) {
            EXPECT_STRNE(error.what(), "");
        }
    }
}

} // namespace
