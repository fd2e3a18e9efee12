// The Windows removal script: its lines, their order, the bound on its retries and the
// quoting of the paths it is given.
#include "settings/batch_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvar {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(RemovalBatch, DeletesTheProgramUntilItIsGoneThenItself) {
    const std::string text = BatchScriptText("C:\\Tools\\Quelvar.exe", "C:\\Tools\\Quelvar.bat");
    const std::vector<std::string> expected = {
        "@set quelvar_tries=0",
        ":1",
        "Erase \"C:\\Tools\\Quelvar.exe\"",
        "If exist \"C:\\Tools\\Quelvar.exe\" If %quelvar_tries% LSS 60 (set /a quelvar_tries+=1 "
        ">nul & ping -n 2 127.0.0.1 >nul & Goto 1)",
        "Erase \"C:\\Tools\\Quelvar.bat\"",
    };
    EXPECT_EQ(Lines(text), expected);
    // Every line ends in CR LF, the last one too; nothing before the first.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.front(), '@');
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(RemovalBatch, PathsCannotExpandVariablesOrLeaveTheirQuotes) {
    struct Case {
        std::string path;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"C:\\Program Files\\Quelvar.exe", "\"C:\\Program Files\\Quelvar.exe\""},
        {"C:\\100%\\%PATH%\\Q.exe", "\"C:\\100%%\\%%PATH%%\\Q.exe\""},
        {"C:\\a & b\\^x!\\Q.exe", "\"C:\\a & b\\^x!\\Q.exe\""},
        {"C:\\\xE4rger\\Q.exe", "\"C:\\\xE4rger\\Q.exe\""},
        {"C:\\a\" & del x & \"\\Q.exe", ""},
        {"C:\\a\r\ndel x\\Q.exe", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchQuoted(c.path), c.quoted) << c.path;

    const std::string text = BatchScriptText("C:\\100%\\Quelvar.exe", "C:\\100%\\Quelvar.bat");
    EXPECT_NE(text.find("Erase \"C:\\100%%\\Quelvar.exe\"\r\n"), std::string::npos);
    EXPECT_EQ(Lines(text).back(), "Erase \"C:\\100%%\\Quelvar.bat\"");
}

TEST(RemovalBatch, TakesThePackagesFilesAfterTheProgramAndBeforeItself) {
    const std::string text = BatchScriptText(
        "C:\\Q\\Quelvar.exe", "C:\\Q\\Quelvar.bat",
        {"C:\\Q\\Qt6Core.dll", "C:\\Q\\platforms\\qwindows.dll", "C:\\Q\\bad\"name.dll"},
        {"C:\\Q\\platforms"});
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 10U) << text;
    // A program still there after the last try keeps the libraries it needs to start.
    EXPECT_EQ(lines[4], "If exist \"C:\\Q\\Quelvar.exe\" Goto 2");
    EXPECT_EQ(lines[5], "Erase \"C:\\Q\\Qt6Core.dll\"");
    EXPECT_EQ(lines[6], "Erase \"C:\\Q\\platforms\\qwindows.dll\"");
    // "rd" without /s: a folder that still holds a file of the user's stays.
    EXPECT_EQ(lines[7], "rd \"C:\\Q\\platforms\" 2>nul");
    EXPECT_EQ(lines[8], ":2");
    EXPECT_EQ(lines[9], "Erase \"C:\\Q\\Quelvar.bat\"");
}

// The console twin may still be answering when the program has gone: it is tried the same
// way, on the same budget of tries, and one that stays keeps the companions as well.
TEST(RemovalBatch, WaitsForTheConsoleTwinAfterTheProgram) {
    const std::string text = BatchScriptText("C:\\Q\\Quelvar.exe", "C:\\Q\\Quelvar.bat",
                                             {"C:\\Q\\Qt6Core.dll"}, {}, "C:\\Q\\100%.com");
    const std::vector<std::string> expected = {
        "@set quelvar_tries=0",
        ":1",
        "Erase \"C:\\Q\\Quelvar.exe\"",
        "If exist \"C:\\Q\\Quelvar.exe\" If %quelvar_tries% LSS 60 (set /a quelvar_tries+=1 "
        ">nul & ping -n 2 127.0.0.1 >nul & Goto 1)",
        "If exist \"C:\\Q\\Quelvar.exe\" Goto 2",
        ":3",
        "Erase \"C:\\Q\\100%%.com\"",
        "If exist \"C:\\Q\\100%%.com\" If %quelvar_tries% LSS 60 (set /a quelvar_tries+=1 "
        ">nul & ping -n 2 127.0.0.1 >nul & Goto 3)",
        "If exist \"C:\\Q\\100%%.com\" Goto 2",
        "Erase \"C:\\Q\\Qt6Core.dll\"",
        ":2",
        "Erase \"C:\\Q\\Quelvar.bat\"",
    };
    EXPECT_EQ(Lines(text), expected);
}

} // namespace
} // namespace quelvar
