// The registry hive: its REGEDIT4 file format, the store's safe saves (locking, atomic
// replacement, damaged files) and the accessor the program reads its settings through.
#include "os/config_home.h"
#include "text/error.h"
#include "os/file_io.h"
#include "store/registry.h"

#include "tests/unit_support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests a settings hive on three levels: the text format with its parser, writer and lookup index,
// the store that loads and saves a hive as a file, and the accessor that works on one open key of
// a store. Many store and accessor tests use one fixture that joins a temporary folder, a store on
// a file in it and an accessor, and then compare file bytes, inode numbers and folder listings to
// tell a read from a rewrite. The parser's tree is the reference for the index, and written text
// is read back through it. Tests that need a second process start a helper program and reach it
// over pipes. Environment variables, the working folder and the file size limit belong to the
// whole process, so tests that change them put them back.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using quelvar::HiveData;
using quelvar::HiveStore;
using quelvar::RegistryAccessor;
using quelvar::RegKey;
using quelvar::RegValue;

// The tests compare whole messages, so these patterns must match the program's texts to the byte,
// umlauts included. Msg puts the value's name in place of %s.
const char kSetDataError[] = "Fehler beim Setzen der Daten für '%s'";
const char kTypeError[] = "Ungültiger Datentyp für '%s'";

using quelvar::testing::TempDir;

using quelvar::testing::Names;
using quelvar::testing::ReadFile;
using quelvar::testing::WriteFile;

// Gives 0 when the file cannot be examined. A file that was replaced by a newly made one has
// another inode even if its bytes are equal, so the tests compare inodes as well as contents to
// show that nothing was rewritten.
ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// "registry.reg.damaged-YYYYMMDD-HHMMSS"
bool IsDamagedName(const std::string& name) {
    // The loop below starts after the prefix, because the word "damaged" itself contains the
    // letter d, which stands for a digit only in the rest of the pattern.
    const std::string prefix = "registry.reg.damaged-";
    const std::string pattern = prefix + "dddddddd-dddddd";
    // Equal length is checked first, so that pattern[i] stays in range. The prefix has 21
    // characters and the stamp 15, so only names of 36 pass; one with an added "-1" has 38 and is
    // refused.
    if (name.size() != pattern.size() || !name.starts_with(prefix))
        return false;
    // The comparison works both ways: a digit must stand where the pattern has d, and none may
    // stand at the hyphen between date and time. The cast keeps isdigit defined for bytes above
    // 0x7f.
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if ((pattern[i] == 'd') != (std::isdigit(static_cast<unsigned char>(name[i])) != 0))
            return false;
    return true;
}

// Runs the action and hands back the message of a quelvar::Error. Exceptions of other types pass
// through and fail the test. Without an exception the result is a fixed text, so a comparison with
// an expected message fails readably.
template <class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const quelvar::Error& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

std::string Msg(const char* pattern, const std::string& name) {
    return quelvar::MessageWith(pattern, name);
}

// Sets or removes environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // The values are copied, because a later setenv may invalidate the pointer that getenv gave.
    // An unset variable is kept as nullopt, apart from one set to an empty text, so that the
    // destructor can bring back either state. Being a destructor, it also runs when an ASSERT
    // leaves the test early.
    explicit EnvGuard(std::vector<std::string> names) {
        for (auto& name : names) {
            const char* value = std::getenv(name.c_str());
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_)
            Set(name, value);
    }
    // nullopt removes the variable and an empty text sets it to empty. The tests for the
    // configuration folder need both, as the two are separate cases there.
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// hive_child as a second process, with pipes to its stdin and from its stdout.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int in[2], out[2];
        // Close-on-exec keeps these four descriptors out of the started programs. Otherwise a
        // second child would inherit the pipe ends held for the first one. The copies that dup2
        // makes on stdin and stdout do not carry the flag, so the child keeps exactly those two.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // The pointers lead into args, which outlives the spawn call. The list needs at least one
        // entry: the first is both argv[0] and the path of the program, which posix_spawn takes as
        // it is, without searching PATH.
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        // Next the parent closes the ends that belong to the child. If it kept out[1] open, the
        // pipe would still have a writer after the child's death, and ReadLine would wait for its
        // timeout instead of seeing the end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        if (error != 0)
            throw std::runtime_error("cannot start " + args[0]);
    }
    ~Child() {
        // pid_ is positive only while a started child has not been waited for. The check also
        // matters because kill with -1 signals every process the user may signal. Waiting after
        // the kill reaps the child, so no zombie remains.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(toChild_);
        ::close(fromChild_);
    }
    // A copy would kill the same process and close the same descriptors a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The child must still be there to read: a write to a pipe without a reader raises SIGPIPE.
    // The result is bound to a variable only to avoid a warning about an ignored return value.
    void Go() { [[maybe_unused]] auto n = ::write(toChild_, "g", 1); }

    // One line of output; empty when the child ended or said nothing for 20 s.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        // Reads one byte at a time, so that the start of the next line stays in the pipe. The
        // 20000 ms count anew for each byte. A line cut short by a timeout or by the end of the
        // output is returned as far as it came.
        for (;;) {
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0 || ::read(fromChild_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    // Call this before Wait, not after it: Wait sets pid_ to -1, which kill would take as every
    // process within reach. The child still has to be waited for, by Wait or by the destructor.
    void Kill() { ::kill(pid_, SIGKILL); }

    // The wait status.
    int Wait() {
        int status = 0;
        // A signal handled in this process can interrupt waitpid before the child has ended; only
        // then is the call repeated.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // The system may give a reaped process number to another process, so it is forgotten here,
        // and the destructor then leaves it alone.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// The text in brackets is a fixed legend of the helper's exit codes and is printed with whatever
// code came, so 3 reads as "exit code 3 (2 save failed, 3 value lost, ...)". A status is either an
// exit or a signal here, and anything else is shown as the raw number.
std::string Describe(int status) {
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status)) +
               " (2 save failed, 3 value lost, 4 damaged file, 64 usage)";
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// A hive that is also a file on disk, with an accessor on it.
struct Hive {
    // The members are built in this order and depend on it: file needs dir, store needs file, its
    // callback fills damaged and faults, and registry needs store. The callback holds this, so a
    // Hive has to stay where it was made.
    TempDir dir;
    fs::path file = dir / "registry.reg";
    // The store's callback fills both lists together: faults[i] is the reason why the file kept as
    // damaged[i] was moved.
    std::vector<fs::path> damaged;
    std::vector<std::string> faults;
    HiveStore store{file, [this](const fs::path& keptAs, const std::string& fault) {
                        damaged.push_back(keptAs);
                        faults.push_back(fault);
                    }};
    RegistryAccessor registry{store};

    void Put(const std::string& key, const std::string& name, RegValue value) {
        ASSERT_TRUE(store.Modify([&](HiveData& hive) {
            for (std::size_t at = key.find('\\'); at != std::string::npos;
                 at = key.find('\\', at + 1))
                hive.keys.try_emplace(key.substr(0, at));
            hive.keys[key].values[name] = value;
            return true;
        }));
    }
    // Every key that is there, the parents a key implies as well.
    std::set<std::string> Keys() {
        std::set<std::string> keys;
        for (const auto& entry : quelvar::ParseHive(ReadFile(file)).keys) {
            const std::string& path = entry.first;
            for (std::size_t at = path.find('\\'); at != std::string::npos;
                 at = path.find('\\', at + 1))
                keys.insert(path.substr(0, at));
            keys.insert(path);
        }
        return keys;
    }
};

// The lookup index of a text must answer as the tree ParseHive reads from it: every key
// and value of the tree, and the probes besides (keys and names that may or may not be
// there).
void ExpectIndexAgrees(const std::string& text, const std::vector<std::string>& keyProbes,
                       const std::vector<std::string>& nameProbes, const std::string& label) {
    SCOPED_TRACE(label);
    const HiveData tree = quelvar::ParseHive(text);
    HiveData sameTree;
    const quelvar::HiveIndex index = quelvar::HiveIndex::Build(text, &sameTree);
    EXPECT_EQ(sameTree, tree);
    bool anyValue = false;
    std::vector<std::string> keys = keyProbes;
    std::vector<std::string> names = nameProbes;
    for (const auto& [path, key] : tree.keys) {
        keys.push_back(path);
        for (const auto& [name, value] : key.values) {
            anyValue = true;
            names.push_back(name);
            const auto found = index.Value(path, name);
            EXPECT_TRUE(found && *found == value) << path << " / " << name;
        }
    }
    EXPECT_EQ(index.HasValues(), anyValue);
    for (const std::string& path : keys) {
        EXPECT_EQ(index.HasKey(path), quelvar::HasTree(tree, path)) << path;
        for (const std::string& name : names) {
            const RegValue* expected = quelvar::FindValue(tree, path, name);
            const auto found = index.Value(path, name);
            EXPECT_EQ(found.has_value(), expected != nullptr) << path << " / " << name;
            if (found && expected) {
                EXPECT_EQ(*found, *expected) << path << " / " << name;
            }
        }
    }
}

// ==== File format ====================================================================

TEST(HiveFormat, WritesEachKindOfValueInItsForm) {
    HiveData hive;
    hive.keys["Software"];
    hive.keys["Software\\Quelvar"];
    auto& values = hive.keys["Software\\Quelvar\\Design"].values;
    // The s suffix makes a std::string that includes the written NUL. From a plain literal the
    // string would stop at the first NUL, and the value would lose its terminator, which is part
    // of the stored data.
    values[""] = {quelvar::kRegSz, "Standard\0"s};
    values["Nr"] = {quelvar::kRegSz, "2\0"s};
    values["Pfad \"x\""] = {quelvar::kRegSz, "C:\\a\\\0"s};
    // A DWORD is held as four bytes with the lowest first: 2a 00 00 00 is 0x0000002a and is
    // written as dword:0000002a.
    values["Zahl"] = {quelvar::kRegDword, "\x2a\0\0\0"s};
    values["Bytes"] = {quelvar::kRegBinary, "\x00\xff"s};
    values["Leer"] = {quelvar::kRegBinary, ""};
    values["Ort"] = {quelvar::kRegExpandSz, "%APPDATA%\0"s};
    values["Zeilen"] = {quelvar::kRegSz, "a\nb\0"s};
    // A type without a form of its own is written with its number in hex, so 11 becomes hex(b).
    // The next value is a DWORD of two bytes; eight digits cannot express that length, so it
    // becomes hex(4):01,02.
    values["Q"] = {11, "\x01\0\0\0\0\0\0\0"s};
    values["Kurz"] = {quelvar::kRegDword, "\x01\x02"s};
    hive.keys["Software\\Quelvar\\Leer"];

    // The parents without values of their own get no sections: the keys below imply them.
    const std::string expected = R"(REGEDIT4

[HKEY_CURRENT_USER\Software\Quelvar\Design]
@="Standard"
"Bytes"=hex:00,ff
"Kurz"=hex(4):01,02
"Leer"=hex:
"Nr"="2"
"Ort"=hex(2):25,41,50,50,44,41,54,41,25,00
"Pfad \"x\""="C:\\a\\"
"Q"=hex(b):01,00,00,00,00,00,00,00
"Zahl"=dword:0000002a
"Zeilen"=hex(1):61,0a,62,00

[HKEY_CURRENT_USER\Software\Quelvar\Leer]

)";
    EXPECT_EQ(quelvar::SerializeHive(hive), expected);
    EXPECT_EQ(quelvar::ParseHive(expected), hive);
}

// REG_SZ data that a quoted line would change is written as hex(1) instead.
TEST(HiveFormat, TextThatCannotBeQuotedIsKeptAsHex) {
    // A quoted line stands for its text plus one closing NUL. Data such as "ab" without that NUL
    // would come back as three bytes instead of two, and "a\0b\0" has a NUL that quotes cannot
    // show. The hex list states the exact bytes.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"Zeilenumbruch", "a\r\nb\0"s},
        {"NUL in der Mitte", "a\0b\0"s},
        {"ohne End-NUL", "ab"s},
        {"keine Daten", ""s},
        {"kein gültiges UTF-8", "\xff\xfe\0"s},
        {"Steuerzeichen", "\x1b[0m\0"s},
    };
    for (const auto& c : cases) {
        HiveData hive;
        hive.keys["A"].values["v"] = {quelvar::kRegSz, c.data};
        const std::string text = quelvar::SerializeHive(hive);
        EXPECT_NE(text.find("\"v\"=hex(1):"), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(quelvar::ParseHive(text), hive) << c.what;
    }
}

TEST(HiveFormat, ReadsHandEditedFile) {
    // The first bytes are a UTF-8 byte order mark, so the comparison further down also shows that
    // the parser skips it before the REGEDIT4 line.
    const std::string text = ReadFile(fs::path(QUELVAR_TEST_DATA) / "hive" / "hand_edited.reg");
    // The fixture must keep what it is there for (a checkout could convert line ends).
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    ASSERT_NE(text.find("\r\n"), std::string::npos);

    HiveData expected;
    expected.keys["Software"];
    expected.keys["Software\\Quelvar"];
    auto& design = expected.keys["Software\\Quelvar\\Design"].values;
    design["Nr"] = {quelvar::kRegSz, "3\0"s}; // the later section with the same key wins
    design["Pfad"] = {quelvar::kRegSz, "C:\\Programme\\Quelvar\\\0"s};
    design["Zitat"] = {quelvar::kRegSz, "Er sagte \"Grüß Gott\"\0"s};
    design[""] = {quelvar::kRegSz, "Standard\0"s};
    design["Zahl"] = {quelvar::kRegDword, "\x2a\0\0\0"s};
    design["Leer"] = {quelvar::kRegSz, "\0"s};
    expected.keys["Software\\Quelvar\\Fenster"];
    auto& haupt = expected.keys["Software\\Quelvar\\Fenster\\Haupt"].values;
    haupt["Ort"] = {quelvar::kRegExpandSz, "%APPDATA%\\Q\0"s};
    haupt["Bytes"] = {quelvar::kRegBinary, "\x00\x01\xfe\xff"s};
    // In a list of texts each entry ends with a NUL and one more NUL ends the list, so a and b
    // take five bytes: 61 00 62 00 00.
    haupt["Liste"] = {quelvar::kRegMultiSz, "a\0b\0\0"s};
    haupt["Eingerückt"] = {quelvar::kRegSz, "ja\0"s};

    const HiveData parsed = quelvar::ParseHive(text);
    EXPECT_EQ(parsed, expected);
    // Written back in the program's own form, it reads the same.
    EXPECT_EQ(quelvar::ParseHive(quelvar::SerializeHive(parsed)), expected);
    // Sections of one key in two places and in other case, out of order, a parent that
    // only a key below it names.
    ExpectIndexAgrees(text, {"SOFTWARE\\quelvar", "Software\\Quelvar\\Fenster\\Haupt\\X",
                             "Software\\Quelvar\\Desig", "Software\\Q", "Fenster"},
                      {"NR", "nr ", "fehlt"}, "hand_edited.reg");
}

// Keys that sort between a key and the keys below it ("A-x" before "A\\B"), sections out
// of order and a key whose values are spread over sections: the index finds what the tree
// holds.
TEST(HiveFormat, IndexFindsKeysAmongNeighbours) {
    const std::string text = "REGEDIT4\n\n"
                             "[HKEY_CURRENT_USER\\B\\Z]\n\"z\"=\"1\"\n\n"
                             "[HKEY_CURRENT_USER\\A\\B]\n\"v\"=\"alt\"\n\"w\"=dword:00000001\n\n"
                             "[HKEY_CURRENT_USER\\A-x]\n\"v\"=\"x\"\n\n"
                             "[HKEY_CURRENT_USER\\A!]\n\n"
                             "; a comment between sections\n"
                             "[HKEY_CURRENT_USER\\a\\b]\n\"V\"=\"neu\"\n\"h\"=hex:01,\\\n  02\n\n"
                             "[HKEY_CURRENT_USER\\A]\n@=\"Wurzel\"\n";
    ExpectIndexAgrees(text, {"A", "a", "A-", "A-X", "A\\", "A\\B\\C", "A!", "B", "Z", "B\\Z\\"},
                      {"", "@", "v", "x"}, "neighbours");
    const quelvar::HiveIndex index = quelvar::HiveIndex::Build(text);
    EXPECT_TRUE(index.HasKey("a"));  // its own section
    EXPECT_TRUE(index.HasKey("b"));  // only named by a key below it
    EXPECT_FALSE(index.HasKey("A-"));
    EXPECT_EQ(index.Value("A\\B", "v")->data, "neu\0"s);  // the later section wins
    EXPECT_EQ(index.Value("A\\B", "h")->data, "\x01\x02"s);
    EXPECT_FALSE(index.Value("A-x\\B", "v"));
    EXPECT_FALSE(quelvar::HiveIndex{}.HasKey("A"));
}

TEST(HiveFormat, ParseErrorsNameTheLine) {
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n"; // the next line is 4
    const struct {
        const char* what;
        std::string text;
        std::size_t line;
    } cases[] = {
        {"leere Datei", "", 1},
        {"falsche Kopfzeile", "REGEDIT5\n\n", 1},
        {"Kopfzeile von Version 5", "Windows Registry Editor Version 5.00\n\n", 1},
        {"Wert vor dem ersten Schlüssel", "REGEDIT4\n\n\"a\"=\"b\"\n", 3},
        {"anderer Hauptschlüssel", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n", 3},
        {"ähnlicher Hauptschlüssel", "REGEDIT4\n\n[HKEY_CURRENT_USERS\\A]\n", 3},
        {"Löschzeile", "REGEDIT4\n; Kommentar\n\n[-HKEY_CURRENT_USER\\A]\n", 4},
        {"Klammer fehlt", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A\n", 3},
        {"Hauptschlüssel selbst", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n", 3},
        {"leerer Teil im Pfad", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A\\\\B]\n", 3},
        {"Backslash am Ende", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A\\]\n", 3},
        {"Text ohne Ende", head + "\"a\"=\"offen\n", 4},
        {"Zeichen nach dem Text", head + "\"a\"=\"b\" danach\n", 4},
        {"unbekannte Escape-Folge", head + "\"a\"=\"b\\n\"\n", 4},
        {"Name ohne Ende", head + "\"a=\"b\n", 4},
        {"kein Gleichheitszeichen", head + "\"a\"\n", 4},
        {"Name ohne Anführungszeichen", head + "a=\"b\"\n", 4},
        {"Wert löschen", head + "\"a\"=-\n", 4},
        {"unbekannte Datenart", head + "\"a\"=b\n", 4},
        {"DWORD ohne Ziffern", head + "\"a\"=dword:\n", 4},
        {"DWORD zu lang", head + "\"a\"=dword:123456789\n", 4},
        {"DWORD keine Hex-Ziffern", head + "\"a\"=dword:xyz\n", 4},
        {"Hex-Byte ungültig", head + "\"a\"=hex:0g\n", 4},
        {"Hex-Byte zu lang", head + "\"a\"=hex:123\n", 4},
        {"Hex leeres Byte", head + "\"a\"=hex:01,,02\n", 4},
        {"Hex Komma am Ende", head + "\"a\"=hex:01,\n", 4},
        {"Hex-Typ ungültig", head + "\"a\"=hex(zz):01\n", 4},
        {"Hex-Typ ohne Klammer", head + "\"a\"=hex(1:01\n", 4},
        {"Hex ohne Doppelpunkt", head + "\"a\"=hex 01\n", 4},
        {"Fehler in der Fortsetzung", head + "\"a\"=hex:01,\\\n  02,0x\n", 5},
        {"Fortsetzung fehlt", head + "\"a\"=hex:01,\\\n", 4},
        {"CRLF nach gültigen Zeilen",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"b\"\r\n\"c\"=hex:zz\r\n", 5},
        {"CR nach gültigen Zeilen",
         "REGEDIT4\r\r[HKEY_CURRENT_USER\\A]\r\"a\"=\"b\"\r\"c\"=hex:zz\r", 5},
    };
    // The tree and the lookup index refuse the same texts alike.
    const std::pair<const char*, std::function<void(const std::string&)>> readers[] = {
        {"tree", [](const std::string& text) { quelvar::ParseHive(text); }},
        {"index", [](const std::string& text) { quelvar::HiveIndex::Build(text); }},
    };
    for (const auto& [reader, read] : readers) {
        for (const auto& c : cases) {
            try {
                read(c.text);
                ADD_FAILURE() << reader << ", " << c.what << ": accepted";
            } catch (const quelvar::HiveParseError& e) {
                EXPECT_EQ(e.Line(), c.line) << reader << ", " << c.what << ": " << e.what();
                EXPECT_TRUE(
                    std::string(e.what()).starts_with("Zeile " + std::to_string(c.line) + ":"))
                    << reader << ", " << c.what << ": " << e.what();
            }
        }
    }
}

// Random hives with awkward names and data must survive a write and a read unchanged.
TEST(HiveFormat, GeneratedHivesSurviveWriteAndRead) {
    // No part contains a backslash, since that separates the levels of a path. The others hold
    // characters with a meaning in the file format, such as brackets, quotes, semicolons and
    // equals signs.
    const std::vector<std::string> keyParts = {"Software", "Quelvar", "Ä Ö ü", "a\"q",
                                               "[x]", "semi;colon", "=eq", "sp ace",
                                               "@", "-minus", "x]", "ß"};
    // The empty name and the name "@" are both in the pool. The format writes the empty one as a
    // bare @, so a value really called "@" has to be written differently or the two would merge on
    // reading.
    const std::vector<std::string> names = {"", "@", "Nr", "Größe", "a\"b", "c:\\pfad\\",
                                            "x y", "[k]", "=", ";semi", "\\", "\"", "  "};
    const std::vector<std::string> texts = {"", "2", "Grüß Gott", "C:\\Programme\\",
                                            "\"zitiert\"", "a\\\"b", "tab\there",
                                            "; kein Kommentar", "[kein Schlüssel]", "=",
                                            "  Leerzeichen  ", "ende\\", "€ 5"};
    // The fixed seed makes a failing hive come up again on the next run. The standard fixes the
    // output of mt19937 but not that of uniform_int_distribution, so another standard library may
    // produce other hives.
    std::mt19937 rng(20240917);
    auto pick = [&](const auto& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
    };
    auto number = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    // About one byte in four is forced to 0, so that NULs inside and at the end of the data come
    // up often.
    auto bytes = [&](int count) {
        std::string data;
        for (int i = 0; i < count; ++i)
            data += static_cast<char>(number(0, 3) == 0 ? 0 : number(0, 255));
        return data;
    };
    // The DWORD type stands here with a random length from 0 to 30 bytes, so it also covers
    // lengths other than 4, which dword: cannot hold.
    const std::vector<std::uint32_t> otherTypes = {quelvar::kRegNone, quelvar::kRegMultiSz, 11,
                                                   0x12345678, quelvar::kRegDword};

    std::vector<HiveData> hives(1); // the empty hive first
    {
        // A name too long for the hex list to start on its own line.
        HiveData longName;
        longName.keys["A"].values[std::string(90, 'n')] = {quelvar::kRegBinary, bytes(40)};
        // This hive must stay second in the list: the check on line length at the end skips index
        // 1, because its name of 90 characters alone goes past the limit.
        hives.push_back(longName);
    }
    for (int round = 0; round < 200; ++round) {
        HiveData hive;
        for (int k = number(1, 6); k > 0; --k) {
            std::string path = pick(keyParts);
            hive.keys.try_emplace(path);
            // Each step adds one level and creates it, so all parents exist in the hive. Reading a
            // file also adds the parents of a key, and a hive built without them would not equal
            // the one read back.
            for (int depth = number(0, 2); depth > 0; --depth) {
                path += "\\" + pick(keyParts);
                hive.keys.try_emplace(path);
            }
            auto& values = hive.keys.find(path)->second.values;
            for (int v = number(0, 5); v > 0; --v) {
                RegValue value;
                // Case 0 gives texts that can mostly be quoted and case 1 random bytes that mostly
                // cannot. Case 4 goes up to 300 bytes, which has to be wrapped over several lines.
                // Names are drawn with repetition, so a later value may replace an earlier one in
                // the same key.
                switch (number(0, 5)) {
                case 0: value = {quelvar::kRegSz, pick(texts) + '\0'}; break;
                case 1: value = {quelvar::kRegSz, bytes(number(0, 20))}; break;
                case 2: value = {quelvar::kRegExpandSz, "%" + pick(texts) + "%" + '\0'}; break;
                case 3: value = {quelvar::kRegDword, bytes(4)}; break;
                case 4: value = {quelvar::kRegBinary, bytes(number(0, 300))}; break;
                default: value = {pick(otherTypes), bytes(number(0, 30))}; break;
                }
                values[pick(names)] = value;
            }
        }
        hives.push_back(hive);
    }

    for (std::size_t i = 0; i < hives.size(); ++i) {
        const std::string text = quelvar::SerializeHive(hives[i]);
        HiveData parsed;
        ASSERT_NO_THROW(parsed = quelvar::ParseHive(text)) << "hive " << i << ":\n" << text;
        ASSERT_EQ(parsed, hives[i]) << "hive " << i << ":\n" << text;
        // Writing the parsed hive again must give the same text, so that a load and save without a
        // change does not alter a file the program wrote itself.
        EXPECT_EQ(quelvar::SerializeHive(parsed), text) << "hive " << i;
        if (i < 40) // the index, on a share of them: each probe pair is a lookup
            ExpectIndexAgrees(text, keyParts, names, "hive " + std::to_string(i));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The limit holds for whole lines because the pools are short: a path of three parts
            // and a single quoted text both fit. Longer entries in keyParts or texts could break
            // this check without any change in the writer.
            if (i != 1) {
                EXPECT_LT(line.size(), 80u) << "hive " << i << ": " << line;
            }
        }
    }
}

// Values another program wrote stay as it wrote them when the program saves a value of its
// own beside them; a value the program changes is written in its own form.
TEST(HiveFormat, OtherProgramsValuesKeepTheirForm) {
    // The split literal "\xdf" "e" is needed: a hex escape takes in as many hex digits as follow,
    // so \xdfe would be read as one number too large for a char.
    const std::vector<std::string> foreign = {
        "\"Latin1\"=\"Gr\xfc\xdf Gott, Stra\xdf" "e\"", // not UTF-8
        "\"Abstand\" = \"x\"",
        "\"Kurz\"=dword:2a",
        "\"Gross\"=DWORD:0000002A",
        "\"\"=\"leerer Name\"",
        "\"Bytes\"=hex:01,02,\\\n    03,04",
        "\"Tab\"=hex(2):41,\t42,00",
    };
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Andere]\n";
    for (const std::string& line : foreign)
        text += line + "\n";
    text += "\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Design]\n\"Nr\"=\"1\"\n";

    HiveData hive = quelvar::ParseHive(text);
    // The Latin-1 bytes arrive unchanged, without conversion to UTF-8, and get the closing NUL
    // that a quoted text stands for.
    EXPECT_EQ(quelvar::FindValue(hive, "Software\\Andere", "Latin1")->data,
              "Gr\xfc\xdf Gott, Stra\xdf" "e\0"s);
    hive.keys["Software\\Quelvar\\Design"].values["Nr"] = {quelvar::kRegSz, "2\0"s};
    const std::string saved = quelvar::SerializeHive(hive);
    // The line end before and after makes the match cover whole lines, so a rewritten or extended
    // line does not count. The wrapped "Bytes" value is searched for with its inner line break.
    for (const std::string& line : foreign)
        EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << line << "\n" << saved;
    EXPECT_NE(saved.find("\n\"Nr\"=\"2\"\n"), std::string::npos) << saved;
    EXPECT_EQ(quelvar::ParseHive(saved), hive);

    // A value changed by the program takes the program's form.
    auto& others = hive.keys["Software\\Andere"].values;
    // Since 0xe4 followed by a NUL is not valid UTF-8, the new value cannot be quoted and takes
    // the hex(1) form. The short dword grows to eight digits, 2b to 0000002b.
    others["Latin1"] = {quelvar::kRegSz, "\xe4\0"s};
    others["Kurz"] = {quelvar::kRegDword, "\x2b\0\0\0"s};
    const std::string changed = quelvar::SerializeHive(hive);
    EXPECT_NE(changed.find("\n\"Latin1\"=hex(1):e4,00\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\n\"Kurz\"=dword:0000002b\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\n\"Abstand\" = \"x\"\n"), std::string::npos) << changed;

    // Data changed in place without dropping the written form: the form no longer holds.
    others["Abstand"].data = "y\0"s;
    EXPECT_NE(quelvar::SerializeHive(hive).find("\n\"Abstand\"=\"y\"\n"), std::string::npos);
}

// The text with every LF replaced by the line end.
std::string WithLineEnds(std::string text, const std::string& eol) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? eol : std::string(1, c);
    return out;
}

// True when every line of the text ends in eol: no CR or LF stands anywhere else.
bool EveryLineEndsIn(const std::string& text, const std::string& eol) {
    std::string rest;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, eol.size(), eol) == 0) {
            i += eol.size();
            continue;
        }
        rest += text[i++];
    }
    return rest.find_first_of("\r\n") == std::string::npos;
}

// A file with CR LF line ends (as Windows programs write them) or CR alone (as old Mac
// programs write them) is read and keeps them, every line.
TEST(HiveFormat, CrLfAndCrLineEndsAreReadAndKept) {
    const struct {
        std::string eol;
        quelvar::LineEnd kind;
    } cases[] = {{"\r\n", quelvar::LineEnd::kCrLf}, {"\r", quelvar::LineEnd::kCr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eol == "\r" ? "CR" : "CR LF");
        const std::string text =
            WithLineEnds("REGEDIT4\n\n; Kommentar\n[HKEY_CURRENT_USER\\Software\\Andere]\n"
                         "\"Bytes\"=hex:01,\\\n  02\n\"Name\"=\"Wert\"\n\"Zahl\"=dword:2a\n",
                         c.eol);
        HiveData hive = quelvar::ParseHive(text);
        EXPECT_EQ(hive.lineEnd, c.kind);
        HiveData expected;
        auto& read = expected.keys["Software\\Andere"].values;
        read["Bytes"] = {quelvar::kRegBinary, "\x01\x02"s};
        read["Name"] = {quelvar::kRegSz, "Wert\0"s};
        read["Zahl"] = {quelvar::kRegDword, "\x2a\0\0\0"s};
        EXPECT_EQ(hive, expected);
        ExpectIndexAgrees(text, {"Software", "Software\\Andere\\X"}, {"Bytes", "Fehlt"}, "index");

        auto& values = hive.keys["Software\\Quelvar"].values;
        values["Lang"] = {quelvar::kRegBinary, std::string(60, 'x')}; // wrapped over lines
        values["Nr"] = {quelvar::kRegSz, "3\0"s};
        const std::string saved = quelvar::SerializeHive(hive);
        EXPECT_TRUE(EveryLineEndsIn(saved, c.eol)) << saved;
        EXPECT_TRUE(saved.starts_with("REGEDIT4" + c.eol + c.eol)) << saved;
        EXPECT_NE(saved.find(WithLineEnds("\n\"Bytes\"=hex:01,\\\n  02\n", c.eol)),
                  std::string::npos)
            << saved;
        EXPECT_EQ(quelvar::ParseHive(saved), hive);
    }
    // A file with LF line ends keeps those.
    EXPECT_EQ(quelvar::ParseHive("REGEDIT4\n\n").lineEnd, quelvar::LineEnd::kLf);
    EXPECT_EQ(quelvar::SerializeHive(quelvar::ParseHive("REGEDIT4\n\n")), "REGEDIT4\n\n");
}

TEST(HiveFormat, RefusesNamesWithLineBreaks) {
    HiveData badValue;
    // Each value takes a line of its own, so a break inside the name would end that line early,
    // and the rest would be read as something else. The writer therefore throws instead of
    // producing such a text.
    badValue.keys["A"].values["zwei\nZeilen"] = {quelvar::kRegSz, "x\0"s};
    EXPECT_THROW(quelvar::SerializeHive(badValue), std::invalid_argument);
    HiveData badKey;
    badKey.keys["A\rB"];
    EXPECT_THROW(quelvar::SerializeHive(badKey), std::invalid_argument);

    // Through the accessor such a name is a failed write, and the file stays as it was.
    Hive h;
    ASSERT_TRUE(h.registry.OpenKey("Software", true));
    const std::string before = ReadFile(h.file);
    // The accessor has to turn the writer's std::invalid_argument into the program's own error:
    // ErrorOf catches only quelvar::Error, and anything else would fail the test.
    EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("zwei\nZeilen", "x"); }),
              Msg(kSetDataError, "zwei\nZeilen"));
    EXPECT_EQ(ReadFile(h.file), before);
}

// ==== Store ==========================================================================

TEST(HiveStore, DefaultPathFollowsXdgConfigHome) {
    // The guard must come before the first Set, or it would save the test's values instead of the
    // real ones.
    EnvGuard guard({"XDG_CONFIG_HOME", "HOME"});
    EnvGuard::Set("HOME", "/home/anna");
    const struct {
        std::optional<std::string> xdg;
        const char* expected;
    } cases[] = {
        {std::nullopt, "/home/anna/.config/quelvar/registry.reg"},
        {"/srv/einstellungen", "/srv/einstellungen/quelvar/registry.reg"},
        {"relativ/einstellungen", "/home/anna/.config/quelvar/registry.reg"},
        {"", "/home/anna/.config/quelvar/registry.reg"},
    };
    for (const auto& c : cases) {
        EnvGuard::Set("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(HiveStore::DefaultPath(), fs::path(c.expected)) << c.xdg.value_or("(unset)");
    }
}

// One rule for the configuration folder: never relative to the working folder, never "/".
TEST(ConfigHome, TakesTheFirstAbsoluteSource) {
    // The sources are tried in the order xdg, home, account; the last two get "/.config" added.
    // One counts only if it is absolute and not the root folder, also when the root is spelled
    // "//" or "/./". So "//" with "/./" falls through to "/home/konto/.config", and if none is
    // left the result is an empty path.
    const struct {
        const char* xdg;
        const char* home;
        const char* account;
        const char* expected;
    } cases[] = {
        {"/srv/einstellungen", "/home/anna", "/home/konto", "/srv/einstellungen"},
        {nullptr, "/home/anna", "/home/konto", "/home/anna/.config"},
        {"", "/home/anna", "/home/konto", "/home/anna/.config"},
        {"relativ/einstellungen", "/home/anna", "/home/konto", "/home/anna/.config"},
        {nullptr, nullptr, "/home/konto", "/home/konto/.config"},
        {nullptr, "", "/home/konto", "/home/konto/.config"},
        {nullptr, "anna", "/home/konto", "/home/konto/.config"},
        {nullptr, ".", "/home/konto", "/home/konto/.config"},
        {"/", "/", "/home/konto", "/home/konto/.config"},
        {"//", "/./", "/home/konto", "/home/konto/.config"},
        {nullptr, nullptr, "", ""},
        {nullptr, "", "/", ""},
        {"x", "y", "z", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // Streaming a null char pointer is undefined, so unset sources are replaced by a text before
    // they are printed.
    for (const auto& c : cases)
        EXPECT_EQ(quelvar::ChooseConfigHome(c.xdg, c.home, c.account), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)") << " | " << (c.home ? c.home : "(unset)") << " | "
            << (c.account ? c.account : "(unset)");
}

// The process's own rule: HOME empty, unset or relative falls back to the account's home.
TEST(ConfigHome, FallsBackToTheAccountsHome) {
    EnvGuard guard({"XDG_CONFIG_HOME", "HOME"});
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // getpwuid returns a pointer to storage that a later call may overwrite, so the folder is
    // copied before the code under test runs.
    const std::string accountHome = account->pw_dir;
    // An account whose home is "/" or not absolute has no usable folder, and then the expected
    // path is empty. With "/root" it is "/root/.config". This lets the test run under accounts of
    // either kind.
    const fs::path expected = accountHome.size() > 1 && accountHome[0] == '/'
                                  ? fs::path(accountHome) / ".config"
                                  : fs::path();
    EnvGuard::Set("XDG_CONFIG_HOME", std::nullopt);
    for (const std::optional<std::string>& home :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relativ"), std::optional<std::string>("/")}) {
        EnvGuard::Set("HOME", home);
        EXPECT_EQ(quelvar::ConfigHome(), expected) << home.value_or("(unset)");
        // Without a configuration folder the file path must be empty as well. Appending to an
        // empty path would give "quelvar/registry.reg", which is relative to the working folder.
        EXPECT_EQ(HiveStore::DefaultPath(),
                  expected.empty() ? fs::path() : expected / "quelvar" / "registry.reg")
            << home.value_or("(unset)");
    }
}

// A store without a place (no configuration folder) holds nothing and writes nowhere.
TEST(HiveStore, WithoutAPlaceNothingIsWritten) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    HiveStore store{fs::path()};
    RegistryAccessor registry(store);
    EXPECT_FALSE(registry.OpenKey("Software\\Quelvar", true));
    EXPECT_EQ(ErrorOf([&] { registry.WriteString("Nr", "1"); }), Msg(kSetDataError, "Nr"));
    EXPECT_FALSE(store.Modify([](HiveData& hive) { return hive.keys.try_emplace("A").second; }));
    EXPECT_FALSE(store.Current()->HasKey("A"));
    fs::current_path(before);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(HiveStore, ChecksAndReadsCreateNothing) {
    TempDir dir;
    const fs::path config = dir / "config";
    HiveStore store(config / "quelvar" / "registry.reg");
    RegistryAccessor registry(store);
    EXPECT_FALSE(store.Current()->HasKey("Software"));
    EXPECT_FALSE(registry.OpenKey("Software\\Quelvar", false));
    EXPECT_FALSE(registry.ValueExists("Nr"));
    EXPECT_EQ(registry.ReadString("Nr"), "");
    EXPECT_FALSE(registry.DeleteKey("Software"));
    for (const char* path : {"", "\\Software", "Software\\", "Software\\\\Quelvar"})
        EXPECT_FALSE(registry.OpenKey(path, true)) << path;
    EXPECT_FALSE(fs::exists(config));
}

// An existing hand-written file is only read: not rewritten, no lock file beside it.
TEST(HiveStore, ReadingAnExistingFileLeavesItAlone) {
    Hive h;
    const std::string text = "REGEDIT4\n; von Hand\n[HKEY_CURRENT_USER\\Software\\Quelvar]\n"
                             "\"Nr\"=\"7\"\n";
    WriteFile(h.file, text);
    const ino_t inode = Inode(h.file);
    ASSERT_TRUE(h.registry.OpenKey("software\\quelvar", true));
    EXPECT_TRUE(h.registry.ValueExists("NR"));
    EXPECT_EQ(h.registry.ReadString("nr"), "7");
    EXPECT_FALSE(h.registry.ValueExists("Fehlt"));
    EXPECT_FALSE(h.registry.DeleteKey("Fehlt"));
    ASSERT_TRUE(h.registry.OpenKey("Software", true));
    EXPECT_EQ(ReadFile(h.file), text);
    EXPECT_EQ(Inode(h.file), inode);
    EXPECT_EQ(Names(h.dir.path()), (std::set<std::string>{"registry.reg"}));
}

TEST(HiveStore, ModifySavesOnlyWhenTheChangeSaysSo) {
    TempDir dir;
    const fs::path folder = dir / "neu" / "quelvar";
    const fs::path file = folder / "registry.reg";
    HiveStore store(file);
    // The result of Modify tells whether something failed, not whether a file was written:
    // declining a change is a success, and no file appears.
    EXPECT_TRUE(store.Modify([](HiveData&) { return false; }));
    EXPECT_FALSE(fs::exists(file));

    ASSERT_TRUE(store.Modify([](HiveData& hive) {
        hive.keys["Software"].values["Nr"] = {quelvar::kRegSz, "1\0"s};
        return true;
    }));
    // Settings are private to the user.
    for (const fs::path& created : {dir / "neu", folder})
        EXPECT_EQ(fs::status(created).permissions() & fs::perms::all, fs::perms::owner_all)
            << created;
    // Only the owner may read and write the file (0600), and both newly made folder levels are
    // open to the owner alone (0700). The mask leaves out special bits that are not permissions.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::string saved = ReadFile(file);
    const ino_t inode = Inode(file);
    EXPECT_TRUE(store.Modify([](HiveData& hive) {
        hive.keys["Software"].values["Nr"] = {quelvar::kRegSz, "2\0"s};
        return false; // changed in memory, but declined
    }));
    EXPECT_EQ(ReadFile(file), saved);
    EXPECT_EQ(Inode(file), inode);
    // The lock file stays after a save, while no temporary file remains.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(HiveStore, DamagedFileIsMovedAsideByteForByte) {
    Hive h;
    // The byte 0xff, the NUL and the CR LF ends would be altered or cut by handling the file as
    // text, so equal bytes later show that it was moved whole. The s suffix keeps what follows the
    // NUL.
    const std::string damaged =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"x\"=\"\xff\0 kaputt\"\r\n"s;
    WriteFile(h.file, damaged);

    // A plain read that creates nothing is already enough to move a damaged file aside and report
    // it.
    EXPECT_FALSE(h.registry.OpenKey("Software", false));
    ASSERT_EQ(h.damaged.size(), 1u);
    const fs::path keptAs = h.damaged[0];
    EXPECT_EQ(keptAs.parent_path(), h.dir.path());
    EXPECT_TRUE(IsDamagedName(keptAs.filename().string())) << keptAs;
    EXPECT_EQ(ReadFile(keptAs), damaged);
    EXPECT_FALSE(fs::exists(h.file));
    // The report names the line at fault.
    EXPECT_EQ(h.faults, (std::vector<std::string>{
                            "Zeile 3: Schlüssel außerhalb von HKEY_CURRENT_USER"}));

    // The store goes on with an empty hive and writes a new file.
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", true));
    h.registry.WriteString("Nr", "1");
    EXPECT_EQ(h.registry.ReadString("Nr"), "1");
    // Still one report: the file written since then is sound and is not moved.
    EXPECT_EQ(h.damaged.size(), 1u);
    EXPECT_EQ(ReadFile(keptAs), damaged);
    EXPECT_NO_THROW(quelvar::ParseHive(ReadFile(h.file)));
}

// A name already taken is never overwritten; the next free "-n" is used.
TEST(HiveStore, DamagedFileNeverReplacesAnEarlierOne) {
    Hive h;
    // Taken names for this second and the next few, in case the clock moves on.
    std::vector<fs::path> decoys;
    const std::time_t now = std::time(nullptr);
    // Four names are taken, for now up to now + 3. Each decoy contains its own second, so the
    // check at the end can tell which one was overwritten, if any.
    for (std::time_t t = now; t < now + 4; ++t) {
        std::tm local{};
        ::localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        decoys.push_back(h.dir / ("registry.reg.damaged-"s + stamp));
        WriteFile(decoys.back(), "frühere Kopie " + std::to_string(t));
    }
    WriteFile(h.file, "kein REGEDIT4");

    // Modify also moves it aside, and saves its change into a fresh file.
    ASSERT_TRUE(h.store.Modify([](HiveData& hive) {
        hive.keys["Neu"];
        return true;
    }));
    ASSERT_EQ(h.damaged.size(), 1u);
    // The stamp alone is taken, so the first free number is 1. IsDamagedName would refuse this
    // longer name.
    EXPECT_TRUE(h.damaged[0].native().ends_with("-1")) << h.damaged[0];
    EXPECT_EQ(ReadFile(h.damaged[0]), "kein REGEDIT4");
    for (std::size_t i = 0; i < decoys.size(); ++i)
        EXPECT_EQ(ReadFile(decoys[i]), "frühere Kopie " + std::to_string(now + i));
    // The change was applied to an empty hive, so only its own key is in the new file.
    EXPECT_EQ(h.Keys(), (std::set<std::string>{"Neu"}));
}

// A settings file that a Windows program wrote (CR LF, Latin-1 text) keeps its bytes when
// the program saves a value of its own in it.
TEST(HiveStore, ASaveKeepsWhatAnotherProgramWrote) {
    for (const std::string eol : {"\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : "CR LF");
        Hive h;
        const std::string other = WithLineEnds("[HKEY_CURRENT_USER\\Software\\Andere]\n"
                                               "\"Stadt\"=\"M\xfcnchen\"\n"
                                               "\"Zahl\"=dword:7\n",
                                               eol);
        WriteFile(h.file, "REGEDIT4" + eol + eol + other);
        ASSERT_TRUE(h.registry.OpenKey("Software\\Andere", false));
        EXPECT_EQ(h.registry.ReadString("Stadt"), "M\xfcnchen");
        ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Design", true));
        h.registry.WriteString("Nr", "2");
        const std::string saved = ReadFile(h.file);
        EXPECT_NE(saved.find(eol + other), std::string::npos) << saved;
        EXPECT_NE(saved.find(eol + "\"Nr\"=\"2\"" + eol), std::string::npos) << saved;
        EXPECT_TRUE(EveryLineEndsIn(saved, eol)) << saved;
        EXPECT_EQ(h.registry.ReadString("Nr"), "2");
        EXPECT_TRUE(h.damaged.empty());
    }
}

// The folder cannot be made: a regular file stands where it should be.
TEST(HiveStore, FolderThatCannotBeCreatedFailsCleanly) {
    TempDir dir;
    WriteFile(dir / "config", "keine Mappe");
    HiveStore store(dir / "config" / "quelvar" / "registry.reg");
    RegistryAccessor registry(store);
    EXPECT_FALSE(store.Modify([](HiveData& hive) { return hive.keys.try_emplace("A").second; }));
    EXPECT_FALSE(registry.OpenKey("Software\\Quelvar", true));
    EXPECT_EQ(ErrorOf([&] { registry.WriteString("Nr", "1"); }), Msg(kSetDataError, "Nr"));
    EXPECT_FALSE(store.Current()->HasKey("A"));
    EXPECT_EQ(ReadFile(dir / "config"), "keine Mappe");
}

// A full disk (here: a file size limit, which binds root too) fails the save, and the
// old file stays whole.
TEST(HiveStore, FullDiskKeepsTheOldFile) {
    Hive h;
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", true));
    h.registry.WriteString("Nr", "alt");
    const std::string before = ReadFile(h.file);

    std::string error;
    // No test output while the limit holds, in case it goes to a file.
    quelvar::testing::OnAFullDisk(
        [&] { error = ErrorOf([&] { h.registry.WriteString("Nr", "neu"); }); });

    EXPECT_EQ(error, Msg(kSetDataError, "Nr"));
    EXPECT_EQ(ReadFile(h.file), before);
    EXPECT_EQ(h.registry.ReadString("Nr"), "alt");
    EXPECT_EQ(Names(h.dir.path()), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Deep keys and many keys whose parents have no sections: a save writes each key once, so
// the file grows by the change only (never with the square of a key's depth) and stays
// readable at the next start.
TEST(HiveStore, ASaveGrowsByTheChangeOnly) {
    const auto deepKey = [](int depth) {
        std::string path = "Software\\Tief";
        for (int level = 2; level < depth; ++level)
            path += "\\k";
        return path;
    };
    const auto sections = [](int count) {
        std::string text;
        char hex[16];
        for (int k = 0; k < count; ++k) {
            std::snprintf(hex, sizeof hex, "%05x", static_cast<unsigned>(k));
            text += "[HKEY_CURRENT_USER\\"s + hex + "\\x]\n\n";
        }
        return text;
    };
    const struct {
        const char* what;
        std::string key; // holds "Tief"="unten"
        std::string others;
    } cases[] = {
        {"2000 Ebenen", deepKey(2000), ""},
        {"4500 Ebenen", deepKey(4500), ""},
        {"570000 Abschnitte", "Software\\Flach", sections(570000)},
    };
    const std::string change = "[HKEY_CURRENT_USER\\Software\\Quelvar\\Position\\Left]\n"
                               "\"WertLeft\"=\"200\"\n\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hive h;
        const std::string text =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + c.key + "]\n\"Tief\"=\"unten\"\n\n" + c.others;
        ASSERT_LE(text.size(), HiveStore::kMaxFileBytes);
        WriteFile(h.file, text);
        ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Position\\Left", true));
        h.registry.WriteString("WertLeft", "200");
        const std::string saved = ReadFile(h.file);
        EXPECT_LE(saved.size(), text.size() + change.size());
        EXPECT_NE(saved.find(change), std::string::npos);

        HiveStore again(h.file, [](const fs::path& p, const std::string&) {
            ADD_FAILURE() << "moved aside: " << p;
        });
        RegistryAccessor registry(again);
        ASSERT_TRUE(registry.OpenKey(c.key, false));
        EXPECT_EQ(registry.ReadString("Tief"), "unten");
        // A parent that only the deep key names is there all the same.
        EXPECT_TRUE(registry.OpenKey("Software", false));
    }
}

// A save whose text the next start would refuse as too large fails as a full disk does: the
// write error, and the old file keeps its bytes.
TEST(HiveStore, ASaveOverTheReadLimitIsRefused) {
    Hive h;
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Andere]\n\"Viel\"=\"";
    const std::string tail = "\"\n\n";
    // The program's own form, 4 bytes short of the limit: read, and saved as it stands.
    const std::string text =
        head + std::string(HiveStore::kMaxFileBytes - 4 - head.size() - tail.size(), 'x') + tail;
    WriteFile(h.file, text);
    const ino_t inode = Inode(h.file);
    ASSERT_TRUE(h.registry.OpenKey("Software\\Andere", false));
    EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("Nr", "1"); }), Msg(kSetDataError, "Nr"));
    EXPECT_TRUE(ReadFile(h.file) == text); // not printed: 16 MiB
    EXPECT_EQ(Inode(h.file), inode);
    EXPECT_FALSE(h.registry.ValueExists("Nr"));
    EXPECT_EQ(h.registry.ReadString("Viel").size(), text.size() - head.size() - tail.size());
    EXPECT_EQ(Names(h.dir.path()), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Root writes into read-only folders: as root the test runs as a normal user.
TEST(HiveStore, ReadOnlyFolderFailsCleanly) {
    quelvar::testing::AsUnprivilegedUser([] {
        Hive h;
        ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", true));
        h.registry.WriteString("Nr", "alt");
        const std::string before = ReadFile(h.file);
        fs::permissions(h.dir.path(), fs::perms(0500));
        EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("Nr", "neu"); }), Msg(kSetDataError, "Nr"));
        EXPECT_EQ(ReadFile(h.file), before);
        EXPECT_EQ(h.registry.ReadString("Nr"), "alt");

        // A damaged file that cannot be moved aside is not written over either.
        fs::permissions(h.dir.path(), fs::perms(0700));
        WriteFile(h.file, "kaputt");
        fs::permissions(h.dir.path(), fs::perms(0500));
        EXPECT_EQ(h.registry.ReadString("Nr"), "");
        EXPECT_FALSE(h.store.Modify([](HiveData&) { return true; }));
        EXPECT_TRUE(h.damaged.empty());
        EXPECT_EQ(ReadFile(h.file), "kaputt");
        fs::permissions(h.dir.path(), fs::perms(0700));
    });
}

// A writer killed at any moment leaves a whole file: the old one or the new one.
TEST(HiveStore, KilledWriterLeavesOldOrNewFile) {
    TempDir dir;
    const fs::path file = dir / "registry.reg";
    constexpr std::size_t kBlob = 20000; // makes each save take a while
    std::mt19937 rng(4711);
    unsigned long last = 0;
    for (int round = 0; round < 50; ++round) {
        Child child({QUELVAR_HIVE_CHILD, "counter", file.string(), std::to_string(kBlob)});
        ASSERT_EQ(child.ReadLine(), "ready") << "round " << round;
        // The random pause of 0 to 15 ms spreads the kills over different moments of a save.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
        child.Kill();
        const int status = child.Wait();
        // A child that ended by itself, for instance because a save failed, would not have tested
        // a kill, so its status is shown as an error.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": " << Describe(status);

        HiveData hive;
        // The file is parsed directly, because a store would move a damaged one aside and go on
        // with an empty hive.
        ASSERT_NO_THROW(hive = quelvar::ParseHive(ReadFile(file))) << "round " << round;
        const auto& values = hive.keys.at("Software\\Quelvar\\Absturz").values;
        // The data ends with a NUL, and stoul stops at the first character that is not a digit.
        const unsigned long n = std::stoul(values.at("N").data);
        // Each round saved at least once before it was killed.
        ASSERT_GT(n, last) << "round " << round;
        // The child fills the blob with a byte derived from its counter, so N and Blob must agree:
        // for n = 252 each byte is 1. Neighbouring saves have different bytes, which exposes a
        // mixture of two.
        ASSERT_EQ(values.at("Blob"), (RegValue{quelvar::kRegBinary,
                                               std::string(kBlob, static_cast<char>(n % 251))}))
            << "round " << round << ": N and Blob come from different saves";
        last = n;
        for (const auto& name : Names(dir.path()))
            ASSERT_TRUE(name == "registry.reg" || name == "registry.reg.lock" ||
                        quelvar::IsTemporaryNameOf(name, "registry.reg"))
                << "round " << round << ": stray file " << name;
    }
    // The next save clears a temporary file a killed writer left behind.
    HiveStore store(file, [](const fs::path& p, const std::string&) {
        ADD_FAILURE() << "moved aside: " << p;
    });
    // Returning true without changing anything still forces a save, and that is what clears away
    // the leftovers.
    ASSERT_TRUE(store.Modify([](HiveData&) { return true; }));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Two copies of the program writing at once lose nothing of each other's.
TEST(HiveStore, TwoProcessesWritingKeepBothValues) {
    TempDir dir;
    const fs::path file = dir / "registry.reg";
    Child a({QUELVAR_HIVE_CHILD, "writes", file.string(), "Software\\Quelvar\\A", "100"});
    Child b({QUELVAR_HIVE_CHILD, "writes", file.string(), "Software\\Quelvar\\B", "100"});
    // Both children are started before either gets its byte, so that their writes overlap as far
    // as possible.
    a.Go();
    b.Go();
    // Both are waited for before anything is checked, so a failure of A does not hide how B ended.
    const int statusA = a.Wait();
    const int statusB = b.Wait();
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << "A: " << Describe(statusA);
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << "B: " << Describe(statusB);

    HiveStore store(file, [](const fs::path& p, const std::string&) {
        ADD_FAILURE() << "moved aside: " << p;
    });
    RegistryAccessor registry(store);
    for (const char* key : {"Software\\Quelvar\\A", "Software\\Quelvar\\B"}) {
        ASSERT_TRUE(registry.OpenKey(key, false)) << key;
        // Each child works on its own key in the shared file. A save based on an outdated copy
        // would bring back an older number in the other key or drop it altogether.
        EXPECT_EQ(registry.ReadString("Wert"), "100") << key;
    }
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

// ==== Accessor =======================================================================

TEST(Registry, OpenKeyCreatesOnlyWhenAllowed) {
    Hive h;
    EXPECT_FALSE(h.registry.OpenKey("Software\\Quelvar\\Design", false));
    EXPECT_FALSE(fs::exists(h.file));

    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Design", true));
    EXPECT_EQ(h.Keys(), (std::set<std::string>{"Software", "Software\\Quelvar",
                                               "Software\\Quelvar\\Design"}));
    // Names compare without regard to case.
    ASSERT_TRUE(h.registry.OpenKey("SOFTWARE\\quelvar\\design", false));
    h.registry.WriteString("nr", "5");
    EXPECT_EQ(h.registry.ReadString("NR"), "5");
    EXPECT_EQ(h.Keys().size(), 3u);

    // A failed open leaves no key open, not even the one before.
    EXPECT_FALSE(h.registry.OpenKey("Software\\Fehlt", false));
    EXPECT_FALSE(h.registry.ValueExists("Nr"));
    EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("Nr", "6"); }), Msg(kSetDataError, "Nr"));

    // Once closed, no key is open either.
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Design", false));
    h.registry.CloseKey();
    EXPECT_EQ(h.registry.ReadString("Nr"), "");
    EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("Nr", "6"); }), Msg(kSetDataError, "Nr"));
}

TEST(Registry, ReadStringByType) {
    const struct {
        const char* what;
        std::uint32_t type;
        std::string data;
        std::optional<std::string> text; // nothing: the type error
    } cases[] = {
        {"REG_SZ", quelvar::kRegSz, "Text\0"s, "Text"},
        {"REG_SZ mit Umlaut", quelvar::kRegSz, "Grüße\0"s, "Grüße"},
        {"REG_SZ ohne End-NUL", quelvar::kRegSz, "Text"s, "Text"},
        {"REG_SZ mit NUL in der Mitte", quelvar::kRegSz, "ab\0cd\0"s, "ab"},
        {"REG_SZ nur NUL", quelvar::kRegSz, "\0"s, ""},
        {"REG_SZ ohne Daten", quelvar::kRegSz, ""s, ""},
        {"REG_EXPAND_SZ nicht erweitert", quelvar::kRegExpandSz, "%HOME%\\x\0"s, "%HOME%\\x"},
        {"REG_BINARY ohne Daten", quelvar::kRegBinary, ""s, ""},
        {"REG_DWORD ohne Daten", quelvar::kRegDword, ""s, ""},
        {"REG_DWORD", quelvar::kRegDword, "\x2a\0\0\0"s, std::nullopt},
        {"REG_BINARY", quelvar::kRegBinary, "ab\0"s, std::nullopt},
        {"REG_MULTI_SZ", quelvar::kRegMultiSz, "a\0b\0\0"s, std::nullopt},
        {"REG_NONE", quelvar::kRegNone, "x"s, std::nullopt},
    };
    Hive h;
    for (const auto& c : cases) {
        h.Put("Software\\Quelvar", "Wert", {c.type, c.data});
        ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", false));
        EXPECT_TRUE(h.registry.ValueExists("Wert")) << c.what;
        if (c.text)
            EXPECT_EQ(h.registry.ReadString("Wert"), *c.text) << c.what;
        else
            EXPECT_EQ(ErrorOf([&] { h.registry.ReadString("Wert"); }), Msg(kTypeError, "Wert"))
                << c.what;

        // Writing replaces a value of any type with REG_SZ.
        h.registry.WriteString("Wert", "neu");
        EXPECT_EQ(
            quelvar::ParseHive(ReadFile(h.file)).keys.at("Software\\Quelvar").values.at("Wert"),
            (RegValue{quelvar::kRegSz, "neu\0"s}))
            << c.what;
    }
    EXPECT_FALSE(h.registry.ValueExists("Fehlt"));
    EXPECT_EQ(h.registry.ReadString("Fehlt"), "");
}

TEST(Registry, ReadsHandEditedFixture) {
    Hive h;
    const fs::path fixture = fs::path(QUELVAR_TEST_DATA) / "hive" / "hand_edited.reg";
    // Works on a copy, so that the fixture stays untouched even if the accessor writes. The
    // comparison at the end shows that reading did not change the copy either.
    fs::copy_file(fixture, h.file);
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Design", false));
    EXPECT_EQ(h.registry.ReadString("Nr"), "3");
    EXPECT_EQ(h.registry.ReadString("Pfad"), R"(C:\Programme\Quelvar\)");
    EXPECT_EQ(h.registry.ReadString("Zitat"), "Er sagte \"Grüß Gott\"");
    EXPECT_EQ(h.registry.ReadString(""), "Standard");
    EXPECT_TRUE(h.registry.ValueExists("Zahl"));
    EXPECT_EQ(ErrorOf([&] { h.registry.ReadString("Zahl"); }), Msg(kTypeError, "Zahl"));
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar\\Fenster\\Haupt", false));
    EXPECT_EQ(h.registry.ReadString("Ort"), "%APPDATA%\\Q");
    EXPECT_EQ(ErrorOf([&] { h.registry.ReadString("Bytes"); }), Msg(kTypeError, "Bytes"));
    EXPECT_EQ(ReadFile(h.file), ReadFile(fixture));
    EXPECT_TRUE(h.damaged.empty());
}

TEST(Registry, DeleteKeyRemovesTheWholeSubtreeOnly) {
    Hive h;
    h.Put("Software\\Quelvar", "Nr", {quelvar::kRegSz, "1\0"s});
    h.Put("Software\\Quelvar\\Alt", "a", {quelvar::kRegSz, "x\0"s});
    // Put also creates "Alt\\Tief" on the way, so deleting Alt has to remove a level without
    // values too.
    h.Put("Software\\Quelvar\\Alt\\Tief\\Tiefer", "b", {quelvar::kRegBinary, "\1"s});
    // This name and "Alt-Kopie" start with "Alt" but lie beside it, not below it. A comparison of
    // prefixes without the separating backslash would delete them as well.
    h.Put("Software\\Quelvar\\Alter", "c", {quelvar::kRegSz, "y\0"s});
    h.Put("Software\\Quelvar\\Alt-Kopie", "d", {quelvar::kRegSz, "z\0"s});
    h.Put("Software\\Quelvar\\Neu", "e", {quelvar::kRegSz, "w\0"s});
    h.Put("Software\\Anderes\\Alt", "f", {quelvar::kRegSz, "v\0"s});

    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", false));
    // The path is relative to the open key, so the Alt under "Software\\Anderes" stays, and the
    // other spelling still matches.
    EXPECT_TRUE(h.registry.DeleteKey("alt"));
    EXPECT_EQ(h.Keys(), (std::set<std::string>{"Software", "Software\\Anderes",
                                               "Software\\Anderes\\Alt", "Software\\Quelvar",
                                               "Software\\Quelvar\\Alt-Kopie",
                                               "Software\\Quelvar\\Alter",
                                               "Software\\Quelvar\\Neu"}));
    EXPECT_EQ(h.registry.ReadString("Nr"), "1");

    // Nothing to remove: false, and the file is not even rewritten.
    const std::string before = ReadFile(h.file);
    const ino_t inode = Inode(h.file);
    EXPECT_FALSE(h.registry.DeleteKey("Alt"));
    EXPECT_FALSE(h.registry.DeleteKey("Neu\\Fehlt"));
    // An empty path must not be taken as the open key itself, which would delete everything in it.
    EXPECT_FALSE(h.registry.DeleteKey(""));
    EXPECT_EQ(ReadFile(h.file), before);
    EXPECT_EQ(Inode(h.file), inode);

    // A deeper path below the open key, and with no key open, a path from the root.
    EXPECT_TRUE(h.registry.DeleteKey("Neu"));
    h.registry.CloseKey();
    EXPECT_TRUE(h.registry.DeleteKey("Software\\Anderes"));
    EXPECT_EQ(h.Keys(), (std::set<std::string>{"Software", "Software\\Quelvar",
                                               "Software\\Quelvar\\Alt-Kopie",
                                               "Software\\Quelvar\\Alter"}));
}

// Every call reads the file anew, so two copies of the program see each other's changes.
TEST(Registry, SeesChangesOfAnotherCopy) {
    Hive h;
    HiveStore otherStore(h.file);
    RegistryAccessor other(otherStore);
    ASSERT_TRUE(h.registry.OpenKey("Software\\Quelvar", true));
    // Creating is not allowed here, so this succeeds only if the key made by the first accessor is
    // already in the file.
    ASSERT_TRUE(other.OpenKey("Software\\Quelvar", false));
    h.registry.WriteString("Nr", "1");
    EXPECT_EQ(other.ReadString("Nr"), "1");
    other.WriteString("Nr", "2");
    EXPECT_EQ(h.registry.ReadString("Nr"), "2");

    // The other copy removes the key: it is gone here too and not brought back by a write.
    ASSERT_TRUE(other.OpenKey("Software", false));
    EXPECT_TRUE(other.DeleteKey("Quelvar"));
    EXPECT_FALSE(h.registry.ValueExists("Nr"));
    EXPECT_EQ(h.registry.ReadString("Nr"), "");
    // The first accessor opened the key earlier, but its write checks the file and fails instead
    // of creating the deleted key again.
    EXPECT_EQ(ErrorOf([&] { h.registry.WriteString("Nr", "3"); }), Msg(kSetDataError, "Nr"));
    EXPECT_EQ(h.Keys(), (std::set<std::string>{"Software"}));
}

} // namespace
