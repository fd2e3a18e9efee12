// The removal on Windows, under Wine: the batch file it writes beside the program, from
// the archive's list of files, and what it deletes at once.
#include "settings/autostart.h"
#include "settings/self_removal.h"
#include "settings/settings.h"
#include "store/windows_registry.h"
#include "text/error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quelvar {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowsRemoval : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("quelvar-removal-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // The folder in the form the batch file names it (drive letter, backslashes).
    std::string Win(const fs::path& path) const { return path.string(); }
    fs::path folder_;
};

TEST_F(WindowsRemoval, TheBatchFileTakesTheListedFilesAndNothingElse) {
    const fs::path exe = folder_ / "Quelvar.exe";
    Write(exe, "MZ");
    Write(folder_ / "Qt6Core.dll", "x");
    Write(folder_ / "platforms" / "qwindows.dll", "x");
    Write(folder_ / "Notizen.txt", "mine");
    Write(folder_.parent_path() / "outside.txt", "not ours");
    Write(folder_ / "installed-files.txt",
          "Qt6Core.dll\r\nplatforms\\qwindows.dll\r\nmissing.dll\r\n..\\outside.txt\r\n"
          "C:\\Windows\\win.ini\r\n\\root.txt\r\nQuelvar.exe\r\nQuelvar.bat\r\n"
          "installed-files.txt\r\n");

    RegistrySettings settings;
    const fs::path script = RemoveQuelvar(settings, {}, exe);
    EXPECT_EQ(script, folder_ / "Quelvar.bat");
    const std::string text = Read(script);
    const std::string f = Win(folder_);
    const std::string expected =
        "@set quelvar_tries=0\r\n"
        ":1\r\n"
        "Erase \"" +
        f +
        "\\Quelvar.exe\"\r\n"
        "If exist \"" +
        f +
        "\\Quelvar.exe\" If %quelvar_tries% LSS 60 (set /a quelvar_tries+=1 "
        ">nul & ping -n 2 127.0.0.1 >nul & Goto 1)\r\n"
        "Erase \"" +
        f +
        "\\Qt6Core.dll\"\r\n"
        "Erase \"" +
        f +
        "\\platforms\\qwindows.dll\"\r\n"
        "Erase \"" +
        f +
        "\\installed-files.txt\"\r\n"
        "rd \"" +
        f +
        "\\platforms\" 2>nul\r\n"
        "Erase \"" +
        f + "\\Quelvar.bat\"\r\n";
    EXPECT_EQ(text, expected);
    // Nothing was deleted by the program itself: the batch file does it once it has ended.
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_TRUE(fs::exists(folder_ / "Qt6Core.dll"));
    fs::remove(folder_.parent_path() / "outside.txt");
}

TEST_F(WindowsRemoval, SettingsAndTheRunValueGoWhenTheBatchFileIsWritten) {
    const fs::path exe = folder_ / "Quelvar.exe";
    Write(exe, "MZ");
    RegistrySettings settings;
    WriteDesign(settings, "Nr", "3");
    WriteAutostart({}, "Quelvar", QuoteExecArgument(exe.string()));
    ASSERT_TRUE(DesignValueExists(settings, "Nr"));
    ASSERT_TRUE(AutostartValueExists({}, "Quelvar"));

    RemoveQuelvar(settings, {}, exe);
    EXPECT_FALSE(DesignValueExists(settings, "Nr"));
    WindowsRegistry registry;
    EXPECT_FALSE(registry.OpenKey("Software\\Quelvar", false));
    EXPECT_FALSE(AutostartValueExists({}, "Quelvar"));
}

TEST_F(WindowsRemoval, NothingIsDeletedWhenTheBatchFileCannotBeWritten) {
    // A folder stands where the batch file would go.
    const fs::path exe = folder_ / "Quelvar.exe";
    Write(exe, "MZ");
    fs::create_directories(folder_ / "Quelvar.bat");
    RegistrySettings settings;
    WriteDesign(settings, "Nr", "3");
    try {
        RemoveQuelvar(settings, {}, exe);
        ADD_FAILURE() << "no error although the batch file could not be written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Dateizugriff verweigert");
    }
    EXPECT_TRUE(DesignValueExists(settings, "Nr"));
    DeleteSettingsKey(settings, "Quelvar");
}

TEST_F(WindowsRemoval, TheScriptIsNamedLikeTheProgram) {
    EXPECT_EQ(ScriptPathFor(fs::path(L"C:\\Tools\\Quelvar.exe"), ".bat"),
              fs::path(L"C:\\Tools\\Quelvar.bat"));
    EXPECT_EQ(ScriptPathFor(fs::path(L"C:\\Tools\\Quelvar"), ".bat"),
              fs::path(L"C:\\Tools\\Quelvar.bat"));
    EXPECT_EQ(ScriptPathFor(fs::path(L"C:\\my.tools\\Quelvar"), ".bat"),
              fs::path(L"C:\\my.tools\\Quelvar.bat"));
    EXPECT_EQ(ScriptPathFor(fs::path(L"C:\\T\\Qu\u00e4lvar.v2.exe"), ".bat"),
              fs::path(L"C:\\T\\Qu\u00e4lvar.v2.bat"));
}

} // namespace
} // namespace quelvar
