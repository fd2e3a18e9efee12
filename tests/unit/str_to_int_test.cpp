// The integer conversion of stored texts.
#include "text/error.h"
#include "settings/str_to_int.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using quelvar::StrToInt;
using quelvar::TryStrToInt;

TEST(StrToInt, AcceptsAndRefusesLikeTheStandardConversion) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"12", 12},
        {" 12", 12},
        {"   12", 12},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"+7", 7},
        {"-7", -7},
        {"$10", 16},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$ff", 255},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"  -$80000000", -2147483647 - 1},
        {"000000000000002147483647", 2147483647},
        {"12 ", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"\t12", std::nullopt},
        {"\n12", std::nullopt},
        {"12\n", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"1F", std::nullopt},
        {"$1G", std::nullopt},
        {"0x0x1", std::nullopt},
        {"\xef\xbc\x91", std::nullopt}, // a full-width digit one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(TryStrToInt(c.text), c.value);
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), quelvar::Error);
        }
    }
}

TEST(StrToInt, TextWithAnEmbeddedNulIsRefused) {
    EXPECT_EQ(TryStrToInt(std::string("12\0", 3)), std::nullopt);
    EXPECT_THROW(StrToInt(std::string("1\0" "2", 3)), quelvar::Error);
}

TEST(StrToInt, ErrorNamesTheText) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"abc", "'abc' ist kein g\xc3\xbcltiger Integerwert"},
        {"", "'' ist kein g\xc3\xbcltiger Integerwert"},
        {" 12 ", "' 12 ' ist kein g\xc3\xbcltiger Integerwert"},
        {"%s", "'%s' ist kein g\xc3\xbcltiger Integerwert"},
        // A long text is quoted by its first 100 bytes, never by a part of a character.
        {std::string(100, '9'),
         "'" + std::string(100, '9') + "' ist kein g\xc3\xbcltiger Integerwert"},
        {std::string(4000000, '7'),
         "'" + std::string(100, '7') + "\xe2\x80\xa6' ist kein g\xc3\xbcltiger Integerwert"},
        {std::string(99, 'a') + "\xc3\xbc"
                                "b",
         "'" + std::string(99, 'a') + "\xe2\x80\xa6' ist kein g\xc3\xbcltiger Integerwert"},
    };
    for (const Case& c : cases) {
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "no error for '" << c.text.substr(0, 200) << "'";
        } catch (const quelvar::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            // Ends in a letter, so the error box adds a full stop.
            EXPECT_EQ(quelvar::ErrorBoxText(error.what()), c.message + ".");
        }
    }
}

} // namespace
