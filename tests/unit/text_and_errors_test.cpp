// Windows-1252 text at the UTF-8 boundary, the error box's full stop and message patterns.
#include "text/cp1252.h"
#include "text/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using quelvar::Cp1252ToUtf8;
using quelvar::Utf8ToCp1252;

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"A", "A"},
        {"\xe4\xf6\xfc\xc4\xd6\xdc\xdf", "äöüÄÖÜß"},
        {"\xbb\xab", "»«"},
        {"\x80", "€"},
        {"\x84", "„"},
        {"\x93\x94", "“”"},
        {"\x96\x97", "–—"},
        {"\x85", "…"},
        {"\x9f", "Ÿ"},
        {"\xff", "ÿ"},
        {"\xa0", "\xc2\xa0"},
        // The five bytes without a character stand for their C1 controls.
        {"\x81", "\xc2\x81"},
        {"\x8d", "\xc2\x8d"},
        {"\x8f", "\xc2\x8f"},
        {"\x90", "\xc2\x90"},
        {"\x9d", "\xc2\x9d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::string(c.cp1252));
    }
    EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Utf8ToCp1252(""), std::string());
}

TEST(Cp1252, RefusesTextItCannotCarry) {
    const char* cases[] = {
        "\x80",             // a lone continuation byte
        "\xc3",             // cut after the lead byte
        "a\xe2\x82",        // cut inside a three-byte form
        "\xc3\x28",         // lead byte without its continuation
        "\xff",             // never valid in UTF-8
        "\xfe",             //
        "\xc0\xaf",         // overlong "/"
        "\xc1\xbf",         // overlong
        "\xe0\x80\xaf",     // overlong "/"
        "\xf0\x80\x80\xaf", // overlong "/"
        "\xed\xa0\x80",     // a surrogate
        "\xc2\x80",         // U+0080: 0x80 is the euro sign, not this control
        "\xc2\x9f",         // U+009F
        "\xc4\x80",         // U+0100: beyond Latin-1 and not among the extras
        "\xc5\x91",         // U+0151 ő
        "\xe2\x86\x92",     // U+2192 →
        "\xe2\x80\x9f",     // U+201F, next to „ but not in the code page
        "\xef\xbb\xbf",     // U+FEFF byte-order mark
        "\xf0\x9f\x98\x80", // an emoji
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        "\xf8\x88\x80\x80\x80",
    };
    for (const char* text : cases)
        EXPECT_EQ(Utf8ToCp1252(text), std::nullopt)
            << "bytes of length " << std::string(text).size();
    // One bad character spoils the whole text.
    EXPECT_EQ(Utf8ToCp1252("Gott \xe2\x86\x92 Welt"), std::nullopt);
}

// Each form at the edges of its range, and the forms that are no UTF-8 next to them.
TEST(Utf8, TakesOnlyWellFormedCharacters) {
    struct Case {
        std::string_view bytes;
        std::size_t length; // 0: none
        char32_t codePoint;
    };
    const Case cases[] = {
        {{"\0", 1}, 1, 0},
        {"\x7f", 1, 0x7F},
        {"\xc2\x80", 2, 0x80},
        {"\xdf\xbf", 2, 0x7FF},
        {"\xe0\xa0\x80", 3, 0x800},
        {"\xed\x9f\xbfx", 3, 0xD7FF},
        {"\xee\x80\x80", 3, 0xE000},
        {"\xf0\x90\x80\x80", 4, 0x10000},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"", 0, 0},
        {"\x80", 0, 0},             // a continuation byte alone
        {"\xc1\xbf", 0, 0},         // overlong
        {"\xe0\x9f\xbf", 0, 0},     // overlong
        {"\xf0\x8f\xbf\xbf", 0, 0}, // overlong
        {"\xed\xa0\x80", 0, 0},     // the first surrogate
        {"\xed\xbf\xbf", 0, 0},     // the last surrogate
        {"\xf4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xf5\x80\x80\x80", 0, 0},
        {"\xe2\x82", 0, 0}, // cut off
        {"\xe2\x28\xac", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        char32_t codePoint = 0;
        const std::size_t length = quelvar::Utf8Character(c.bytes, codePoint);
        EXPECT_EQ(length, c.length);
        if (c.length != 0) {
            EXPECT_EQ(codePoint, c.codePoint);
        }
        // What follows each character is plain ASCII: the text is valid when it is one.
        EXPECT_EQ(quelvar::IsValidUtf8(c.bytes), c.length != 0 || c.bytes.empty());
    }
    EXPECT_TRUE(quelvar::IsValidUtf8("Gr\xc3\xbc\xc3\x9f Gott \xf0\x9f\x98\x80"));
    EXPECT_FALSE(quelvar::IsValidUtf8("Gr\xc3\xbc\xc3 Gott"));
}

TEST(ErrorBox, FullStopOnlyAfterCharactersThatSortAfterIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"abc", "abc."},
        {"'abc' ist kein g\xc3\xbcltiger Integerwert",
         "'abc' ist kein g\xc3\xbcltiger Integerwert."},
        {"Ung\xc3\xbcltiger Datentyp f\xc3\xbcr 'WertLeft'",
         "Ung\xc3\xbcltiger Datentyp f\xc3\xbcr 'WertLeft'"},
        {"x.", "x."},
        {"x!", "x!"}, // '!' sorts before '.'
        {"x-", "x-"}, // '-' sorts right before '.'
        {"x)", "x)"},
        {"x ", "x "},
        {"x/", "x/."}, // '/' sorts right after '.'
        {"x0", "x0."},
        {"x:", "x:."},
        {"x?", "x?."},
        {"Dateizugriff verweigert", "Dateizugriff verweigert."},
        {"E/A-Fehler 112", "E/A-Fehler 112."},
        {"sch\xc3\xb6", "sch\xc3\xb6."}, // UTF-8 "ö": its last byte sorts after '.'
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quelvar::ErrorBoxText(c.message), c.shown) << "'" << c.message << "'";
}

TEST(ErrorMessages, PatternTakesTheTextAtItsFirstPlaceholder) {
    using quelvar::MessageWith;
    EXPECT_EQ(MessageWith("'%s' ist kein g\xc3\xbcltiger Integerwert", "abc"),
              "'abc' ist kein g\xc3\xbcltiger Integerwert");
    EXPECT_EQ(MessageWith("Fehler beim Setzen der Daten f\xc3\xbcr '%s'", "Quelvar"),
              "Fehler beim Setzen der Daten f\xc3\xbcr 'Quelvar'");
    EXPECT_EQ(MessageWith("'%s'", ""), "''");
    EXPECT_EQ(MessageWith("no placeholder", "x"), "no placeholder");
    EXPECT_EQ(MessageWith("%s and %s", "a"), "a and %s");
    // The inserted text is not looked at again.
    EXPECT_EQ(MessageWith("'%s'", "%s%d"), "'%s%d'");
    EXPECT_EQ(MessageWith("%d '%s'", "x"), "%d 'x'");

    const quelvar::Error error("Dateizugriff verweigert");
    EXPECT_STREQ(error.what(), "Dateizugriff verweigert");
}

} // namespace
