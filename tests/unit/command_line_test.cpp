// The command line: which action each command line asks for, the dates it accepts, and
// the verse it prints for a date, checked against the verse table.
#include "calendar/verses.h"
#include "mainwindow/command_line.h"
#include "os/console.h"
#include "text/cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quelvar::CommandAction;
using quelvar::ParseCommandLine;

// One row of the table below. The arguments leave out the program name, so an empty list stands
// for the bare command.
struct Case {
    std::vector<std::string> arguments;
    CommandAction action;
    std::string errorPart; // for Misuse: a part of the message
};

// Runs the parser alone, without carrying out the action, so the rows can ask for windows and
// notifications freely.
TEST(CommandLine, EachCommandLineAsksForItsAction) {
    // The rows fix rules that are easy to break. Names are case-sensitive and short options cannot
    // be bundled, so "-ph" is one unknown option. "--datum" and "-session" take the next argument
    // whatever it looks like: in "--datum -- --vers" the "--" is read as the date and fails, and
    // "-session --vers" opens the window. A second "--datum" is reported as a repeat even when its
    // value is bad, as in "--datum=x". Help wins over "--vers" and over "-session", which
    // otherwise refuse each other.
    const Case cases[] = {
        {{}, CommandAction::Window, ""},
        {{"-h"}, CommandAction::Help, ""},
        {{"--help"}, CommandAction::Help, ""},
        {{"--vers", "--help"}, CommandAction::Help, ""},
        {{"--version"}, CommandAction::Version, ""},
        {{"-p"}, CommandAction::Verse, ""},
        {{"--vers"}, CommandAction::Verse, ""},
        {{"--vers", "-p"}, CommandAction::Verse, ""},
        {{"--vers", "--datum", "2024-02-29"}, CommandAction::Verse, ""},
        {{"--datum=2024-02-29", "-p"}, CommandAction::Verse, ""},
        {{"--benachrichtigung"}, CommandAction::Notification, ""},
        {{"--benachrichtigung", "--datum", "2024-12-24"}, CommandAction::Notification, ""},
        {{"--frobnicate"}, CommandAction::Misuse, "unbekannte Option »--frobnicate«"},
        {{"-ph"}, CommandAction::Misuse, "unbekannte Option »-ph«"},
        {{"--Vers"}, CommandAction::Misuse, "unbekannte Option »--Vers«"},
        {{"--vers="}, CommandAction::Misuse, "unbekannte Option »--vers=«"},
        {{"heute"}, CommandAction::Misuse, "unerwartetes Argument »heute«"},
        {{""}, CommandAction::Misuse, "unerwartetes Argument »«"},
        {{"--vers", "--datum"}, CommandAction::Misuse, "»--datum« braucht ein Datum"},
        {{"--vers", "--datum", "2023-02-29"}, CommandAction::Misuse, "»2023-02-29« ist kein"},
        {{"--vers", "--datum="}, CommandAction::Misuse, "»« ist kein gültiges Datum"},
        {{"--datum", "2024-01-01"}, CommandAction::Misuse, "gilt nur"},
        {{"--version", "--datum", "2024-01-01"}, CommandAction::Misuse, "gilt nur"},
        {{"--vers", "--version"}, CommandAction::Misuse, "gehen nicht zusammen"},
        {{"--vers", "--benachrichtigung"}, CommandAction::Misuse, "gehen nicht zusammen"},
        // "--" ends the options: what follows is an argument, which the program takes none of.
        {{"--"}, CommandAction::Window, ""},
        {{"--vers", "--"}, CommandAction::Verse, ""},
        {{"--", "--vers"}, CommandAction::Misuse, "unerwartetes Argument »--vers«"},
        {{"--", "--"}, CommandAction::Misuse, "unerwartetes Argument »--«"},
        {{"--vers", "--", "heute"}, CommandAction::Misuse, "unerwartetes Argument »heute«"},
        {{"--datum", "--", "--vers"}, CommandAction::Misuse, "»--« ist kein gültiges Datum"},
        // One date only, even the same one twice.
        {{"--vers", "--datum", "2024-01-01", "--datum", "2024-02-02"}, CommandAction::Misuse,
         "»--datum« darf nur einmal angegeben werden"},
        {{"--vers", "--datum=2024-01-01", "--datum", "2024-01-01"}, CommandAction::Misuse,
         "»--datum« darf nur einmal angegeben werden"},
        {{"--datum", "2024-01-01", "--datum=x", "-p"}, CommandAction::Misuse,
         "»--datum« darf nur einmal angegeben werden"},
        // A saved session restarts the program with its identifier: the window.
        {{"-session", "10d6f3a4b2c1000170841229400000012340000_1712345678_123456"},
         CommandAction::Window, ""},
        {{"-session", "--vers"}, CommandAction::Window, ""},
        {{"-session"}, CommandAction::Misuse, "»-session« braucht die Kennung einer Sitzung"},
        {{"-session", "x", "--vers"}, CommandAction::Misuse, "gehen nicht zusammen"},
        {{"-session", "x", "--help"}, CommandAction::Help, ""},
        {{"--session", "x"}, CommandAction::Misuse, "unbekannte Option »--session«"},
    };
    for (const Case& c : cases) {
        std::string line;
        // The brackets keep an empty argument visible: the row with one empty string reads
        // "quelvar []", the row without arguments just "quelvar".
        for (const auto& argument : c.arguments)
            line += " [" + argument + "]";
        // The checks sit in a loop and share their line numbers, so the trace is what tells which
        // row failed.
        SCOPED_TRACE("quelvar" + line);
        const auto request = ParseCommandLine(c.arguments);
        EXPECT_EQ(request.action, c.action);
        // A misuse message has a fixed frame around the part that varies: the command name and a
        // colon in front, a pointer to the help text, and a newline at the end. A new kind of
        // error has to keep that frame.
        if (c.action == CommandAction::Misuse) {
            EXPECT_NE(request.error.find(c.errorPart), std::string::npos) << request.error;
            // The name is asked for at run time instead of being spelled out, so the expected text
            // follows whatever CommandName returns.
            const std::string name = quelvar::CommandName();
            EXPECT_NE(request.error.find("»" + name + " --help«"), std::string::npos)
                << request.error;
            // With a start position of 0, rfind can match at the very beginning and nowhere else,
            // which makes this a prefix test.
            EXPECT_EQ(request.error.rfind(name + ": ", 0), 0U) << request.error;
            EXPECT_EQ(request.error.back(), '\n');
        } else {
            // An accepted command line must leave no message behind, so callers can rely on an
            // empty error for the other actions.
            EXPECT_EQ(request.error, "");
        }
    }
}

// What the user typed is echoed in a message, but nothing of it reaches the terminal as a
// control sequence or as bytes that are no UTF-8: those stand as \xNN.
TEST(CommandLine, EchoedArgumentsShowOnlyPrintableText) {
    struct EchoCase {
        std::vector<std::string> arguments;
        // The echo with its quotation marks. A match therefore proves that nothing stands between
        // the marks and the expected text.
        std::string shown;
    };
    // In the right-hand column "\\x" is a backslash and an x in the message, not an escaped byte.
    // A typed backslash is doubled, so a user who types \x41 sees \\x41 and it cannot be confused
    // with a byte the program escaped. When adding rows, note that a C++ hex escape swallows all
    // hex digits after it: "\x1b[" ends at the bracket, but "\x1ba" would be read as one larger
    // number.
    const EchoCase cases[] = {
        {{"--gr\xc3\xbc\xc3\x9f"}, "»--grüß«"},              // UTF-8 as it is
        {{"--\x1b]2;owned\x07"}, "»--\\x1b]2;owned\\x07«"}, // a terminal title sequence
        {{"--a\tb\nc\rd"}, "»--a\\x09b\\x0ac\\x0dd«"},
        {{"--del\x7f"}, "»--del\\x7f«"},
        {{"--latin\xfc"}, "»--latin\\xfc«"},                 // Latin-1, no UTF-8
        {{"--cut\xc3"}, "»--cut\\xc3«"},                     // a character cut short
        {{"--over\xc0\xaf"}, "»--over\\xc0\\xaf«"},         // an overlong slash
        {{"--sur\xed\xa0\x80"}, "»--sur\\xed\\xa0\\x80«"},  // a surrogate
        {{"--c1\xc2\x9b"}, "»--c1\\xc2\\x9b«"},             // the C1 control sequence introducer
        {{"--rlo\xe2\x80\xaex"}, "»--rlo\\xe2\\x80\\xaex«"}, // right-to-left override
        {{"--back\\x41"}, "»--back\\\\x41«"},                // a real backslash, doubled
        {{"arg\x1b[2J"}, "»arg\\x1b[2J«"},
        {{"--vers", "--datum", "\x1b[31m2024"}, "»\\x1b[31m2024«"},
        {{"--vers", "--datum=2024\x9b"}, "»2024\\x9b«"},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto request = ParseCommandLine(c.arguments);
        // Ends the test at the first row that is not a misuse, since the checks below need a
        // message to look at.
        ASSERT_EQ(request.action, CommandAction::Misuse);
        EXPECT_NE(request.error.find(c.shown), std::string::npos) << request.error;
        // The cast matters where char is signed: the bytes of "»" would be negative there and fail
        // the comparison. The newline is let through because the message ends with one. DEL, 0x7f,
        // passes this test too, so its row depends on the comparison with the expected echo.
        for (char byte : request.error)
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << request.error;
        // Looks at the whole message, so a stray byte such as 0xfc is caught anywhere in it. The
        // C1 and right-to-left rows are valid UTF-8 and would pass here unescaped; the echo
        // comparison covers them.
        EXPECT_TRUE(quelvar::IsValidUtf8(request.error)) << request.error;
    }
}

TEST(CommandLine, DatesMustExist) {
    struct DateCase {
        const char* text;
        bool valid;
    };
    // The form is four, two and two digits with hyphens, and nothing before or after. "+024-01-01"
    // has the right length but a sign in place of a digit. Years run from 0001 to 9999. 1900 is
    // divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
    const DateCase cases[] = {
        {"2024-02-29", true},  {"2023-02-29", false},  {"2000-02-29", true},  {"1900-02-29", false},
        {"2100-02-28", true},  {"2024-04-30", true},   {"2024-04-31", false}, {"2024-12-31", true},
        {"2024-13-01", false}, {"2024-00-10", false},  {"2024-01-00", false}, {"0000-01-01", false},
        {"0001-01-01", true},  {"9999-12-31", true},   {"2024-1-01", false},  {"24-01-01", false},
        {"2024/01/01", false}, {"2024-01-01 ", false}, {"+024-01-01", false}, {"2024-0a-01", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = quelvar::ParseDate(c.text);
        EXPECT_EQ(date.has_value(), c.valid);
    }
    const auto date = quelvar::ParseDate("2024-03-01");
    // Reading the fields of an empty optional is undefined, so the test has to stop here if the
    // date was refused.
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->year, 2024);
    EXPECT_EQ(date->month, 3);
    EXPECT_EQ(date->day, 1);
}

// The verse of a date: the entry of that day of the year, as the copy icon builds it, in
// UTF-8 on one line.
TEST(CommandLine, TheVerseOfADateIsThatDaysCopyText) {
    struct DayCase {
        const char* date;
        // Counted from 1, like the day of the year.
        int entry;
    };
    // 29 February 2024 is 31 + 29 = 60, and 1 March 2023 is 31 + 28 + 1 = 60, so both show the
    // same entry. From March on, a leap year is one entry ahead, and entry 366 is reached on 31
    // December of a leap year alone.
    const DayCase cases[] = {
        {"2024-01-01", 1},   {"2023-02-28", 59},  {"2024-02-29", 60},
        {"2023-03-01", 60},  {"2024-03-01", 61},  {"2023-12-31", 365},
        {"2024-12-31", 366}, {"2000-12-31", 366}, {"2100-12-31", 365},
    };
    // The rows bring their own date, which must take precedence over this one. Passing today in
    // keeps the result independent of the clock.
    const quelvar::LocalDateTime today {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const auto request = ParseCommandLine({"--vers", "--datum", c.date});
        const auto outcome = quelvar::RunTextCommand(request, today);
        // Entry 1 is at index 0 and entry 366 at index 365.
        const auto& source = quelvar::VerseData()[static_cast<std::size_t>(c.entry - 1)];
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, quelvar::Cp1252ToUtf8(source.text) + " (" +
                                   quelvar::Cp1252ToUtf8(source.reference) + ")\n");
    }
    // Without a date: the given today.
    quelvar::LocalDateTime newYearsEve;
    newYearsEve.year = 2024;
    newYearsEve.month = 12;
    newYearsEve.day = 31;
    // VerseLine takes the entry number and returns the line without its newline; the command adds
    // it.
    EXPECT_EQ(quelvar::RunTextCommand(ParseCommandLine({"-p"}), newYearsEve).out,
              quelvar::VerseLine(366) + "\n");
    // The umlauts of "Matthäus" come out as UTF-8.
    EXPECT_NE(quelvar::VerseLine(1).find("Matth\xc3\xa4us 26, 41)"), std::string::npos);
}

TEST(CommandLine, HelpVersionAndMisuseOutcomes) {
    const quelvar::LocalDateTime today {};
    const auto help = quelvar::RunTextCommand(ParseCommandLine({"--help"}), today);
    EXPECT_EQ(help.exitCode, 0);
    // The usage line must be the very start of the help text.
    EXPECT_EQ(help.out.rfind("Aufruf: " + quelvar::CommandName() + " [OPTION]\n", 0), 0U);
    const std::string further = quelvar::FurtherReading();
    // Sizes are unsigned: with a help text shorter than the tail, the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(help.out.size(), further.size());
    EXPECT_EQ(help.out.substr(help.out.size() - further.size()), further);
    for (const char* option : {"--vers", "--datum", "--benachrichtigung", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const auto version = quelvar::RunTextCommand(ParseCommandLine({"--version"}), today);
    EXPECT_EQ(version.exitCode, 0);
    // Neighbouring string literals are joined at compile time, so QUELVAR_VERSION must itself be a
    // string literal.
    EXPECT_EQ(version.out, "Quelvar " QUELVAR_VERSION "\n");
    const auto misuse = quelvar::RunTextCommand(ParseCommandLine({"--x"}), today);
    // Exit code 2 sets misuse apart from success, and the message goes to err while out stays
    // empty, so a script that captures the output never takes an error for a verse.
    EXPECT_EQ(misuse.exitCode, 2);
    EXPECT_EQ(misuse.out, "");
    EXPECT_NE(misuse.err.find("»--x«"), std::string::npos);
}

} // namespace
