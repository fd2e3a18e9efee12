// The removal on Windows, under Wine: the batch file it writes beside the program, from
// the archive's list of files, and what it deletes at once.
#include "os/process.h"
#include "settings/autostart.h"
#include "settings/self_removal.h"
#include "settings/settings.h"
#include "store/windows_registry.h"
#include "text/error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
    Write(folder_ / "Quelvar.com", "MZ");
    Write(folder_ / "Notizen.txt", "mine");
    Write(folder_.parent_path() / "outside.txt", "not ours");
    Write(folder_ / "installed-files.txt",
          "Qt6Core.dll\r\nQuelvar.com\r\nplatforms\\qwindows.dll\r\nmissing.dll\r\n"
          "..\\outside.txt\r\nC:\\Windows\\win.ini\r\n\\root.txt\r\nQuelvar.exe\r\nQuelvar.bat\r\n"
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
        "If exist \"" +
        f +
        "\\Quelvar.exe\" Goto 2\r\n"
        // The console twin, which may still run, is waited for like the program.
        ":3\r\n"
        "Erase \"" +
        f +
        "\\Quelvar.com\"\r\n"
        "If exist \"" +
        f +
        "\\Quelvar.com\" If %quelvar_tries% LSS 60 (set /a quelvar_tries+=1 "
        ">nul & ping -n 2 127.0.0.1 >nul & Goto 3)\r\n"
        "If exist \"" +
        f +
        "\\Quelvar.com\" Goto 2\r\n"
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
        ":2\r\n"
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

// What can be known before anything is deleted is checked first: each case ends in an
// error that names the cause, with the settings, the Run value and every file as they were.
TEST_F(WindowsRemoval, RefusesBeforeDeletingAnythingWhatCouldNotFinish) {
    struct Case {
        const char* what;
        std::wstring program; // the program's name in its folder
        std::function<void(const fs::path& exe)> prepare;
        std::string message; // a part of the error
    };
    HANDLE held = INVALID_HANDLE_VALUE;
    const std::vector<Case> cases = {
        {"a read-only program", L"Quelvar.exe",
         [](const fs::path& exe) { ::SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY); },
         "Quelvar.exe\" kann nicht gelöscht werden (schreibgeschützt)"},
        {"a program another program holds open", L"Quelvar.exe",
         [&held](const fs::path& exe) {
             held = ::CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
         },
         "Quelvar.exe\" kann nicht gelöscht werden (von einem anderen Programm geöffnet)"},
        {"a variable in the program's name", L"Quel%OS%var.exe", [](const fs::path&) {},
         "der Name \"Quel%OS%var.exe\" enthält ein Prozentzeichen"},
        {"a list over 1 MiB", L"Quelvar.exe",
         [](const fs::path& exe) {
             Write(exe.parent_path() / "installed-files.txt", std::string((1 << 20) + 1, 'a'));
         },
         "installed-files.txt\" ist größer als 1 MiB"},
        {"a line of the list that is no UTF-8", L"Quelvar.exe",
         [](const fs::path& exe) {
             Write(exe.parent_path() / "installed-files.txt", "Qt6Core.dll\r\nQt6\xC4x.dll\r\n");
         },
         "installed-files.txt\" ist in Zeile 2 kein UTF-8-Text"},
        {"a listed file that is read-only", L"Quelvar.exe",
         [](const fs::path& exe) {
             Write(exe.parent_path() / "installed-files.txt", "Qt6Core.dll\r\nQt6Gui.dll\r\n");
             ::SetFileAttributesW((exe.parent_path() / "Qt6Gui.dll").c_str(),
                                  FILE_ATTRIBUTE_READONLY);
         },
         "Diese Dateien des Archivs können nicht gelöscht werden:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = folder_ / "Quelvar";
        const fs::path exe = folder / c.program;
        Write(exe, "MZ");
        Write(folder / "Qt6Core.dll", "x");
        Write(folder / "Qt6Gui.dll", "x");
        c.prepare(exe);
        RegistrySettings settings;
        WriteDesign(settings, "Nr", "3");
        WriteAutostart({}, "Quelvar", QuoteExecArgument(exe.string()));
        try {
            RemoveQuelvar(settings, {}, exe);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("Quelvar wurde nicht entfernt: ", 0), 0U) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
        EXPECT_TRUE(DesignValueExists(settings, "Nr"));
        EXPECT_TRUE(AutostartValueExists({}, "Quelvar"));
        EXPECT_FALSE(fs::exists(ScriptPathFor(exe, ".bat")));
        EXPECT_TRUE(fs::exists(exe));
        EXPECT_TRUE(fs::exists(folder / "Qt6Core.dll"));
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        DeleteSettingsKey(settings, "Quelvar");
        DeleteAutostart({}, "Quelvar");
        for (const fs::path& file : {exe, folder / "Qt6Gui.dll"})
            ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder_ / "Quelvar");
    }
}

// A path the command interpreter cannot take: refused before anything is looked at.
TEST_F(WindowsRemoval, RefusesAPathTooLongForTheCommandInterpreter) {
    const fs::path exe = folder_ / std::string(130, 'x') / std::string(130, 'y') / "Quelvar.exe";
    RegistrySettings settings;
    WriteDesign(settings, "Nr", "3");
    try {
        RemoveQuelvar(settings, {}, exe);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // Shortened in the middle, so that the box stays on the screen.
        const std::string text = e.what();
        EXPECT_NE(text.find("…yyyy"), std::string::npos) << text;
        EXPECT_NE(text.find("yyyy\\Quelvar.exe\" ist länger als 259 Zeichen"), std::string::npos)
            << text;
        EXPECT_LT(text.size(), 200U) << text;
        EXPECT_NE(
            std::string(e.what()).find("Zeichen, mehr als die Eingabeaufforderung löschen kann"),
            std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(DesignValueExists(settings, "Nr"));
    DeleteSettingsKey(settings, "Quelvar");
}

// The batch file runs from any folder: the command line that starts it names no path in
// which the command interpreter could expand a variable or read its own signs.
TEST_F(WindowsRemoval, TheBatchFileStartsFromAnyFolder) {
    for (const std::wstring name : {L"%OS%", L"a & b (100%) ^!x! %PATH%"}) {
        const fs::path folder = folder_ / name;
        const fs::path marker = folder / "ran.txt";
        const fs::path script = folder / "Quelvar.bat";
        fs::create_directories(folder);
        Write(script, "echo ran> ran.txt\r\n");
        SystemProcess().StartHidden(script);
        for (int i = 0; i < 200 && !fs::exists(marker); ++i)
            ::Sleep(50);
        EXPECT_TRUE(fs::exists(marker)) << fs::path(name).string();
    }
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
