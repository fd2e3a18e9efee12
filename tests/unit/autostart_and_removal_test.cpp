// Starting at log-on (the desktop's autostart entry) and removing the program (the script
// that deletes the executable once the program has ended).
#include "text/error.h"
#include "settings/autostart.h"
#include "settings/self_removal.h"

#include "tests/unit_support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quelvar::AutostartValueExists;
using quelvar::DeleteAutostart;
using quelvar::QuoteExecArgument;
using quelvar::WriteAutostart;

using quelvar::testing::Names;
const auto& Slurp = quelvar::testing::ReadFile;
const auto& Put = quelvar::testing::WriteFile;

std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class TempDir : public ::testing::Test {
protected:
    quelvar::testing::TempDir temp_;
    const fs::path dir_ = temp_.path();
};

// ---- Autostart ----

using Autostart = TempDir;

// The one value of the key in a desktop entry with the string escapes undone.
std::string StringValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line, value;
    int keyLines = 0;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0) {
            value = line.substr(key.size() + 1);
            ++keyLines;
        }
    EXPECT_EQ(keyLines, 1) << key;
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size()) {
            ADD_FAILURE() << "a backslash ends the value";
            return {};
        }
        switch (value[i]) {
        case 's': unescaped += ' '; break;
        case 'n': unescaped += '\n'; break;
        case 't': unescaped += '\t'; break;
        case 'r': unescaped += '\r'; break;
        case '\\': unescaped += '\\'; break;
        default: ADD_FAILURE() << "unknown string escape \\" << value[i]; return {};
        }
    }
    return unescaped;
}

// The Exec value of a desktop entry as a launcher reads it: the string escapes undone
// first, then the one quoted argument split off with its backslash escapes undone and
// "%%" turned back into "%". Fails the test for anything that is not one quoted argument.
std::string ExecArgument(const std::string& entry) {
    const std::string unescaped = StringValue(entry, "Exec");
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') {
        ADD_FAILURE() << "not one quoted argument: " << unescaped;
        return {};
    }
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (c == '\\') {
            const char next = unescaped[++i];
            if (i + 1 >= unescaped.size() ||
                (next != '"' && next != '`' && next != '$' && next != '\\')) {
                ADD_FAILURE() << "bad escape in the quoted argument: " << unescaped;
                return {};
            }
            argument += next;
        } else if (c == '"' || c == '`' || c == '$') {
            ADD_FAILURE() << "unescaped " << c << " in the quoted argument: " << unescaped;
            return {};
        } else if (c == '%') {
            if (unescaped[i + 1] != '%') {
                ADD_FAILURE() << "a lone % is a field code: " << unescaped;
                return {};
            }
            ++i;
            argument += '%';
        } else {
            argument += c;
        }
    }
    return argument;
}

const std::vector<std::string>& NastyPaths() {
    static const std::vector<std::string> paths = {
        "/usr/local/bin/quelvar",
        "/home/anna/Meine Programme/Quelvar/quelvar",
        "/opt/\"quoted\"/quelvar",
        "/home/$HOME/${USER}/quelvar",
        "/opt/`id`/$(id)/quelvar",
        "/opt/back\\slash\\\\two/quelvar",
        "/home/j\xc3\xbcrgen/Gr\xc3\xb6\xc3\x9f\x65/quelvar",
        "/opt/it's here/quelvar",
        "/opt/100%/%f %u/quelvar",
        "/opt/tab\there/quelvar",
        "/opt/semi;colon & pipe | <less> #hash ~/quelvar",
        "/opt/trailing backslash\\/quelvar\\",
    };
    return paths;
}

TEST_F(Autostart, ExistsWhateverItIs) {
    const fs::path folder = dir_ / "autostart";
    EXPECT_FALSE(AutostartValueExists(folder, "Quelvar")); // no folder at all
    fs::create_directories(folder);
    EXPECT_FALSE(AutostartValueExists(folder, "Quelvar"));
    Put(folder / "Other.desktop", "[Desktop Entry]\n");
    Put(folder / "Quelvar", "");
    Put(folder / "Quelvar.desktop.bak", "");
    EXPECT_FALSE(AutostartValueExists(folder, "Quelvar"));

    struct Case {
        const char* what;
        void (*make)(const fs::path& entry);
    };
    const Case cases[] = {
        {"an entry", [](const fs::path& p) { Put(p, "[Desktop Entry]\nExec=\"/elsewhere\"\n"); }},
        {"an empty file", [](const fs::path& p) { Put(p, ""); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a symbolic link", [](const fs::path& p) {
             Put(p.parent_path() / "target", "x");
             fs::create_symlink("target", p);
         }},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path entry = folder / "Quelvar.desktop";
        c.make(entry);
        EXPECT_TRUE(AutostartValueExists(folder, "Quelvar"));
        fs::remove_all(entry);
        fs::remove_all(folder / "target");
        EXPECT_FALSE(AutostartValueExists(folder, "Quelvar"));
    }
}

TEST_F(Autostart, WritesADesktopEntryWhoseExecIsThePath) {
    const fs::path folder = dir_ / "config" / "autostart"; // made on the way
    for (const std::string& path : NastyPaths()) {
        SCOPED_TRACE(path);
        WriteAutostart(folder, "Quelvar", QuoteExecArgument(path));
        ASSERT_TRUE(AutostartValueExists(folder, "Quelvar"));
        const std::string entry = Slurp(folder / "Quelvar.desktop");
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
        EXPECT_NE(entry.find("\nName=Quelvar\n"), std::string::npos);
        EXPECT_EQ(ExecArgument(entry), path);
        // The session skips the entry once the program is gone.
        EXPECT_EQ(StringValue(entry, "TryExec"), path);
        EXPECT_EQ(Names(folder), std::set<std::string>{"Quelvar.desktop"});
    }
}

TEST_F(Autostart, WrittenEntryPassesTheValidator) {
    if (!fs::exists("/usr/bin/desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const fs::path folder = dir_ / "autostart";
    for (const std::string& path : NastyPaths()) {
        SCOPED_TRACE(path);
        WriteAutostart(folder, "Quelvar", QuoteExecArgument(path));
        const fs::path report = dir_ / "report.txt";
        const std::string command = "/usr/bin/desktop-file-validate " +
                                    ShellQuoted((folder / "Quelvar.desktop").string()) + " >" +
                                    ShellQuoted(report.string()) + " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << Slurp(report);
        // Hints are fine; errors and warnings are not.
        const std::string text = Slurp(report);
        EXPECT_EQ(text.find("error:"), std::string::npos) << text;
        EXPECT_EQ(text.find("warning:"), std::string::npos) << text;
    }
}

TEST_F(Autostart, ReplacesAnOldEntryAndLeavesOthersAlone) {
    const fs::path folder = dir_ / "autostart";
    fs::create_directories(folder);
    Put(folder / "Other.desktop", "[Desktop Entry]\nExec=other\n");
    Put(folder / "Quelvar.desktop", "[Desktop Entry]\nExec=\"/old/place/quelvar\"\nX-Old=1\n");
    fs::create_symlink("Other.desktop", folder / "Link.desktop");

    WriteAutostart(folder, "Quelvar", QuoteExecArgument("/new/place/quelvar"));
    const std::string entry = Slurp(folder / "Quelvar.desktop");
    EXPECT_EQ(ExecArgument(entry), "/new/place/quelvar");
    EXPECT_EQ(entry.find("X-Old"), std::string::npos);
    EXPECT_EQ(Slurp(folder / "Other.desktop"), "[Desktop Entry]\nExec=other\n");
    EXPECT_TRUE(fs::is_symlink(folder / "Link.desktop"));
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{"Other.desktop", "Quelvar.desktop", "Link.desktop"}));

    DeleteAutostart(folder, "Quelvar");
    EXPECT_FALSE(AutostartValueExists(folder, "Quelvar"));
    EXPECT_EQ(Slurp(folder / "Other.desktop"), "[Desktop Entry]\nExec=other\n");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Other.desktop", "Link.desktop"}));

    // Deleting again changes nothing and reports nothing.
    DeleteAutostart(folder, "Quelvar");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Other.desktop", "Link.desktop"}));
}

TEST_F(Autostart, DeletingALinkRemovesTheLinkNotItsTarget) {
    const fs::path folder = dir_ / "autostart";
    fs::create_directories(folder);
    Put(dir_ / "target.desktop", "keep");
    fs::create_symlink(dir_ / "target.desktop", folder / "Quelvar.desktop");
    DeleteAutostart(folder, "Quelvar");
    EXPECT_FALSE(AutostartValueExists(folder, "Quelvar"));
    EXPECT_EQ(Slurp(dir_ / "target.desktop"), "keep");
}

TEST_F(Autostart, DeletingWithoutAFolderMakesTheFolderOnly) {
    const fs::path folder = dir_ / "config" / "autostart";
    DeleteAutostart(folder, "Quelvar");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(Names(folder).empty());
    EXPECT_EQ(Names(dir_), std::set<std::string>{"config"});
    EXPECT_EQ(Names(dir_ / "config"), std::set<std::string>{"autostart"});
}

TEST_F(Autostart, FailedWriteNamesTheValue) {
    const std::string message = "Fehler beim Setzen der Daten f\xc3\xbcr 'Quelvar'";
    struct Case {
        const char* what;
        fs::path folder;
        void (*make)(const fs::path& folder);
    };
    const Case cases[] = {
        {"folder path is a file", dir_ / "file", [](const fs::path& f) { Put(f, "x"); }},
        {"a parent is a file", dir_ / "plain" / "autostart",
         [](const fs::path& f) { Put(f.parent_path(), "x"); }},
        {"entry path is a folder", dir_ / "withdir",
         [](const fs::path& f) { fs::create_directories(f / "Quelvar.desktop" / "inner"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.folder);
        try {
            WriteAutostart(c.folder, "Quelvar", QuoteExecArgument("/usr/bin/quelvar"));
            ADD_FAILURE() << "no error";
        } catch (const quelvar::Error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // Nothing was left behind beside the folder that is in the way.
    EXPECT_EQ(Names(dir_ / "withdir"), std::set<std::string>{"Quelvar.desktop"});
    EXPECT_TRUE(fs::is_directory(dir_ / "withdir" / "Quelvar.desktop" / "inner"));
}

// ---- Self-removal ----

TEST(SelfRemoval, ScriptLiesBesideTheExecutableUnderItsName) {
    struct Case {
        const char* executable;
        const char* extension;
        const char* script;
    };
    const Case cases[] = {
        {"/opt/my.tools/quelvar", ".sh", "/opt/my.tools/quelvar.sh"},
        {"/x/Quelvar.exe", ".sh", "/x/Quelvar.sh"},
        {"/x/a.b.c", ".sh", "/x/a.b.sh"},
        {"/x/quelvar", ".sh", "/x/quelvar.sh"},
        {"/usr/local/bin/quelvar", ".bat", "/usr/local/bin/quelvar.bat"},
        {"/home/anna/Meine Programme/Quelvar.exe", ".bat", "/home/anna/Meine Programme/Quelvar.bat"},
        {"/x/quelvar.", ".sh", "/x/quelvar.sh"},
        {"/x y/it's.d/quel var", ".sh", "/x y/it's.d/quel var.sh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quelvar::ScriptPathFor(c.executable, c.extension), fs::path(c.script))
            << c.executable;
}

TEST(SelfRemoval, IoErrorTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {2, "Datei nicht gefunden"},
        {3, "Ung\xc3\xbcltiger Dateiname"},
        {4, "Zu viele ge\xc3\xb6\x66\x66nete Dateien"},
        {5, "Dateizugriff verweigert"},
        {0, "E/A-Fehler 0"},
        {1, "E/A-Fehler 1"},
        {6, "E/A-Fehler 6"},
        {32, "E/A-Fehler 32"},
        {112, "E/A-Fehler 112"},
        {1028, "E/A-Fehler 1028"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quelvar::IoErrorText(c.code), c.text) << c.code;

    EXPECT_EQ(quelvar::WindowsErrorCode(ENOENT), 3);
    EXPECT_EQ(quelvar::WindowsErrorCode(ENOTDIR), 3);
    EXPECT_EQ(quelvar::WindowsErrorCode(EMFILE), 4);
    EXPECT_EQ(quelvar::WindowsErrorCode(EACCES), 5);
    EXPECT_EQ(quelvar::WindowsErrorCode(EISDIR), 5);
    EXPECT_EQ(quelvar::WindowsErrorCode(EROFS), 5);
    EXPECT_EQ(quelvar::WindowsErrorCode(ENOSPC), 112);
    // Whatever else: a code of its own that names no other error.
    for (int other : {EIO, EFBIG, EDQUOT})
        EXPECT_EQ(quelvar::IoErrorText(quelvar::WindowsErrorCode(other)).rfind("E/A-Fehler ", 0), 0u)
            << other;
}

using ScriptFile = TempDir;

TEST_F(ScriptFile, ReplacesAnOldScript) {
    const fs::path script = dir_ / "quelvar.sh";
    Put(script, std::string(5000, 'x'));
    quelvar::WriteScript(script, "#!/bin/sh\necho new\n");
    EXPECT_EQ(Slurp(script), "#!/bin/sh\necho new\n");
    quelvar::WriteScript(dir_ / "fresh.sh", "a\r\nb\r\n");
    EXPECT_EQ(Slurp(dir_ / "fresh.sh"), "a\r\nb\r\n");
}

TEST_F(ScriptFile, FailuresGiveTheInputOutputErrorText) {
    Put(dir_ / "file", "x");
    fs::create_directories(dir_ / "folder.sh");
    struct Case {
        const char* what;
        fs::path path;
        const char* message;
    };
    const Case cases[] = {
        {"missing folder", dir_ / "missing" / "quelvar.sh", "Ung\xc3\xbcltiger Dateiname"},
        {"folder is a file", dir_ / "file" / "quelvar.sh", "Ung\xc3\xbcltiger Dateiname"},
        {"a folder at the path", dir_ / "folder.sh", "Dateizugriff verweigert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            quelvar::WriteScript(c.path, "#!/bin/sh\nrm -f x\n");
            ADD_FAILURE() << "no error";
        } catch (const quelvar::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// A full disk (here: a file size limit, which binds root too) is an input/output error,
// and no part of the script and no temporary file stays.
TEST_F(ScriptFile, AFullDiskLeavesNothing) {
    std::string message;
    quelvar::testing::OnAFullDisk([&] {
        try {
            quelvar::WriteScript(dir_ / "quelvar.sh", std::string(4096, '#'));
        } catch (const quelvar::Error& error) {
            message = error.what();
        }
    });
    EXPECT_EQ(message.rfind("E/A-Fehler ", 0), 0u) << message;
    EXPECT_TRUE(Names(dir_).empty());
}

// The shell form of the script, run for real with /bin/sh.
class ShellScript : public TempDir {
protected:
    // Runs the script as the program starts it; gives the shell's exit status.
    int RunScript(const fs::path& script, const std::string& pathPrefix = "") {
        const std::string path = pathPrefix.empty() ? "" : "PATH=" + ShellQuoted(pathPrefix) + ":\"$PATH\" ";
        const std::string command = "cd " + ShellQuoted(dir_.string()) + " && " + path +
                                    "timeout 120 /bin/sh " + ShellQuoted(script.string()) +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Write(const fs::path& executable) {
        const fs::path script = quelvar::ScriptPathFor(executable, ".sh");
        quelvar::WriteScript(script, quelvar::ShellScriptText(executable.string(), script.string()));
        return script;
    }
};

TEST_F(ShellScript, DeletesTheExecutableThenItselfAndNothingElse) {
    const fs::path folder = dir_ / "bin";
    fs::create_directories(folder);
    Put(folder / "quelvar", "\x7f" "ELF");
    Put(folder / "quelvar.txt", "keep");
    Put(folder / "other", "keep");
    const fs::path script = Write(folder / "quelvar");
    EXPECT_EQ(script, folder / "quelvar.sh");
    EXPECT_EQ(RunScript(script), 0);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"quelvar.txt", "other"}));
}

TEST_F(ShellScript, StrangePathsStayLiteral) {
    // Each folder name would do harm if the shell read it as code.
    const fs::path folder = dir_ / "my tools" / "$(touch ran-dollar)" / "`touch ran-backquote`" /
                            "it's; touch ran-semicolon" / "$HOME \\ \"q\" *";
    fs::create_directories(folder);
    const fs::path executable = folder / "Quel var.exe";
    Put(executable, "program");
    // Decoys: what a broken quoting would delete instead.
    Put(folder / "Quel", "decoy");
    Put(folder / "var.exe", "decoy");
    Put(dir_ / "Quel", "decoy");
    Put(folder / "Quel var.sh.keep", "decoy");
    const fs::path script = Write(executable);
    EXPECT_EQ(script, folder / "Quel var.sh");

    EXPECT_EQ(RunScript(script), 0);
    EXPECT_FALSE(fs::exists(executable));
    EXPECT_FALSE(fs::exists(script));
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Quel", "var.exe", "Quel var.sh.keep"}));
    EXPECT_EQ(Slurp(dir_ / "Quel"), "decoy");
    for (const char* marker : {"ran-dollar", "ran-backquote", "ran-semicolon"})
        EXPECT_FALSE(fs::exists(dir_ / marker)) << marker;
}

TEST_F(ShellScript, AMissingExecutableStillRemovesTheScript) {
    const fs::path script = Write(dir_ / "quelvar");
    EXPECT_EQ(RunScript(script), 0);
    EXPECT_TRUE(Names(dir_).empty());
}

// A file the script can never delete: it gives up after a bounded number of tries and
// still removes itself. The pause between tries is taken out by a "sleep" of our own
// that only counts, so the test does not wait.
TEST_F(ShellScript, GivesUpOnAnExecutableThatCannotBeDeleted) {
    const fs::path tools = dir_ / "tools";
    fs::create_directories(tools);
    const fs::path counter = dir_ / "sleeps";
    Put(tools / "sleep", "#!/bin/sh\necho x >> " + ShellQuoted(counter.string()) + "\n");
    fs::permissions(tools / "sleep", fs::perms::owner_all);

    // Root deletes what it likes, but "rm -f" does not delete a folder with files in it.
    const fs::path folder = dir_ / "app";
    fs::create_directories(folder / "quelvar" / "inside");
    const fs::path script = Write(folder / "quelvar");
    EXPECT_EQ(RunScript(script, tools.string()), 0);
    EXPECT_TRUE(fs::is_directory(folder / "quelvar" / "inside"));
    EXPECT_FALSE(fs::exists(script));
    const std::string sleeps = Slurp(counter);
    const auto tries = std::count(sleeps.begin(), sleeps.end(), '\n');
    EXPECT_GT(tries, 10);
    EXPECT_LT(tries, 5000);
}

TEST_F(ShellScript, GivesUpOnAnImmutableExecutable) {
    const fs::path tools = dir_ / "tools";
    fs::create_directories(tools);
    Put(tools / "sleep", "#!/bin/sh\nexit 0\n");
    fs::permissions(tools / "sleep", fs::perms::owner_all);
    const fs::path executable = dir_ / "quelvar";
    Put(executable, "program");
    const std::string file = ShellQuoted(executable.string());
    if (std::system(("chattr +i " + file + " >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "this file system has no immutable files";
    const fs::path script = Write(executable);
    const int status = RunScript(script, tools.string());
    const bool stillThere = fs::exists(executable);
    ASSERT_EQ(std::system(("chattr -i " + file).c_str()), 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(fs::exists(script));
}

} // namespace
