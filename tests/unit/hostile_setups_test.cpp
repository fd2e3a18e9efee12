// Hostile or merely unusual setups, each run against the real file code in a temporary
// folder: links at the names the program writes, settings files that are no files, large
// settings files, a replaced executable, autostart names in another case, a program folder
// the user cannot write, and a packaged or prefix install. Each case checks that nothing
// outside the expected files changed: every other file, link and folder in the temporary
// tree (the decoys among them) is compared before and after.
#include "text/error.h"
#include "os/file_io.h"
#include "os/process.h"
#include "store/registry.h"
#include "settings/autostart.h"
#include "settings/self_removal.h"
#include "settings/settings.h"

#include "tests/unit_support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using quelvar::HiveData;
using quelvar::HiveStore;
using quelvar::RegistryAccessor;
using quelvar::testing::Names;
using quelvar::testing::ReadFile;
using quelvar::testing::TempDir;
using quelvar::testing::WriteFile;

const std::string kSetDataError = "Fehler beim Setzen der Daten für 'Nr'";
const std::string kAutostartError = "Fehler beim Setzen der Daten für 'Quelvar'";

// Every entry below the folder, by its path relative to it: what it is and what it holds
// (a file's bytes, a link's target). Links are never followed.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
         !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.lexically_relative(root).string(); // links unresolved
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            tree[name] = "link -> " + fs::read_symlink(path).string();
        else if (S_ISDIR(st.st_mode))
            tree[name] = "folder";
        else if (S_ISREG(st.st_mode))
            tree[name] = "file " + std::to_string(st.st_size) + ": " +
                         (st.st_size < 100000 ? ReadFile(path) : std::string("(large)"));
        else
            tree[name] = "special";
    }
    return tree;
}

// Fails for every entry that changed, appeared or went, apart from the expected ones.
void ExpectOnlyChanged(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after,
                       const std::set<std::string>& expected) {
    std::set<std::string> names;
    for (const auto& [name, what] : before)
        names.insert(name);
    for (const auto& [name, what] : after)
        names.insert(name);
    for (const std::string& name : names) {
        if (expected.contains(name))
            continue;
        const auto b = before.find(name);
        const auto a = after.find(name);
        if (b == before.end())
            ADD_FAILURE() << "appeared: " << name << " (" << a->second << ")";
        else if (a == after.end())
            ADD_FAILURE() << "went: " << name << " (" << b->second << ")";
        else
            EXPECT_EQ(a->second, b->second) << "changed: " << name;
    }
}

template <class F> std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const quelvar::Error& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

class Hostile : public ::testing::Test {
protected:
    TempDir temp;
    const fs::path root = temp.path();
    // Files that are not Quelvar's: what a fault would overwrite.
    const fs::path outside = root / "outside";

    void SetUp() override {
        fs::create_directories(outside);
        WriteFile(outside / "victim.txt", "Daten, die nicht Quelvar gehören\n");
        WriteFile(outside / "other.txt", "auch nicht\n");
    }
};

// ---- Links at the names the program writes ----

TEST_F(Hostile, TheRemovalScriptReplacesALinkAtItsName) {
    const fs::path app = root / "app";
    fs::create_directories(app);
    WriteFile(app / "quelvar", "program");
    fs::create_symlink("../outside/victim.txt", app / "quelvar.sh");
    // Links at the fixed temporary names older versions used.
    fs::create_symlink("../outside/other.txt", app / "quelvar.sh.tmp");
    HiveStore hive(root / "config" / "quelvar" / "registry.reg");
    const auto before = Tree(root);

    const fs::path script =
        quelvar::RemoveQuelvar(hive, root / "config" / "autostart", app / "quelvar");
    EXPECT_EQ(script, app / "quelvar.sh");
    EXPECT_FALSE(fs::is_symlink(script));
    EXPECT_NE(ReadFile(script).find("rm -f"), std::string::npos);
    // The autostart folder is made on the way, as "Autostart aus" makes it.
    ExpectOnlyChanged(before, Tree(root), {"app/quelvar.sh", "config", "config/autostart"});
}

TEST_F(Hostile, TheAutostartEntryIsNeverWrittenThroughALink) {
    const fs::path folder = root / "autostart";
    fs::create_directories(folder);
    fs::create_symlink("../outside/victim.txt", folder / "Quelvar.desktop.tmp");
    const auto before = Tree(root);
    quelvar::WriteAutostart(folder, "Quelvar", quelvar::QuoteExecArgument("/opt/q/quelvar"));
    EXPECT_FALSE(fs::is_symlink(folder / "Quelvar.desktop"));
    EXPECT_NE(ReadFile(folder / "Quelvar.desktop").find("Exec=\"/opt/q/quelvar\""),
              std::string::npos);
    ExpectOnlyChanged(before, Tree(root), {"autostart/Quelvar.desktop"});

    // A link at the entry's own name is replaced, its target stays.
    fs::remove(folder / "Quelvar.desktop");
    fs::create_symlink("../outside/other.txt", folder / "Quelvar.desktop");
    const auto linked = Tree(root);
    quelvar::WriteAutostart(folder, "Quelvar", quelvar::QuoteExecArgument("/opt/q/quelvar"));
    EXPECT_FALSE(fs::is_symlink(folder / "Quelvar.desktop"));
    ExpectOnlyChanged(linked, Tree(root), {"autostart/Quelvar.desktop"});
}

// No temporary file of the helper is ever left, also when it fails, and a name it made
// up is never one that was there before.
TEST_F(Hostile, TheFileHelperLeavesNoTemporaryFile) {
    const fs::path folder = root / "f";
    fs::create_directories(folder / "taken.txt" / "inner");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(quelvar::WriteFileAtomically(folder / "a.txt", "text " + std::to_string(i)), 0);
    EXPECT_NE(quelvar::WriteFileAtomically(folder / "taken.txt", "x"), 0); // a folder stands there
    EXPECT_EQ(Names(folder), (std::set<std::string> {"a.txt", "taken.txt"}));
    EXPECT_EQ(ReadFile(folder / "a.txt"), "text 19");
    EXPECT_TRUE(quelvar::IsTemporaryNameOf("a.txt.tmp-k3v9x0q1w2e4", "a.txt"));
    EXPECT_FALSE(quelvar::IsTemporaryNameOf("a.txt.tmp", "a.txt"));
    EXPECT_FALSE(quelvar::IsTemporaryNameOf("b.txt.tmp-k3v9x0q1w2e4", "a.txt"));
}

// A settings file kept as a link (into a dotfiles folder) stays a link; the file it leads
// to is replaced in its own folder, so later changes go on landing there.
TEST_F(Hostile, ASettingsFileThatIsALinkStaysALink) {
    const fs::path dotfiles = root / "dotfiles";
    fs::create_directories(dotfiles);
    WriteFile(dotfiles / "quelvar.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Keep\"=\"me\"\n");
    WriteFile(dotfiles / "README", "meine Dotfiles\n");
    const fs::path folder = root / "config" / "quelvar";
    fs::create_directories(folder);
    struct Case {
        const char* what;
        fs::path link; // what the settings path is a link to
    } cases[] = {
        {"absolute link", dotfiles / "quelvar.reg"},
        {"relative link", "../../dotfiles/quelvar.reg"},
        {"chain of two links", "chain.reg"},
    };
    fs::create_symlink(dotfiles / "quelvar.reg", folder / "chain.reg");
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder / "registry.reg");
        fs::create_symlink(c.link, folder / "registry.reg");
        const auto before = Tree(root);
        HiveStore store(folder / "registry.reg");
        quelvar::WriteDesign(store, "Nr", std::to_string(++value));
        EXPECT_TRUE(fs::is_symlink(folder / "registry.reg"));
        EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), std::to_string(value));
        // The other values in the file are kept.
        RegistryAccessor registry(store);
        ASSERT_TRUE(registry.OpenKey("Software\\Other", false));
        EXPECT_EQ(registry.ReadString("Keep"), "me");
        ExpectOnlyChanged(before, Tree(root),
                          {"dotfiles/quelvar.reg", "config/quelvar/registry.reg.lock"});
    }
}

// ---- Settings files that are not files ----

class UnusableSettings : public Hostile {
protected:
    void SetUp() override {
        Hostile::SetUp();
        // A read that blocked would end the test here instead of hanging it.
        ::alarm(30);
    }
    void TearDown() override { ::alarm(0); }
};

TEST_F(UnusableSettings, AreNeverReadNorWrittenAndReportedOnce) {
    const fs::path folder = root / "config" / "quelvar";
    fs::create_directories(folder);
    const fs::path file = folder / "registry.reg";
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        HiveStore::Unusable why;
    } cases[] = {
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         HiveStore::Unusable::kNotAFile},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         HiveStore::Unusable::kNotAFile},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inner"); },
         HiveStore::Unusable::kNotAFile},
        {"a file of 17 MiB",
         [](const fs::path& f) {
             WriteFile(f, "REGEDIT4\n\n");
             fs::resize_file(f, std::uintmax_t {17} << 20);
         },
         HiveStore::Unusable::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.make(file);
        const auto before = Tree(root);
        std::vector<std::pair<fs::path, HiveStore::Unusable>> reports;
        HiveStore store(file, {}, [&](const fs::path& p, HiveStore::Unusable why, int) {
            reports.emplace_back(p, why);
        });
        const auto start = std::chrono::steady_clock::now();
        // Start-up's reads: nothing there, no error.
        EXPECT_FALSE(quelvar::LeftValueExists(store, "WertLeft"));
        EXPECT_FALSE(quelvar::DesignValueExists(store, "Nr"));
        EXPECT_EQ(quelvar::ReadDesign(store, "Nr"), "");
        // A write is refused with the program's write error; the file stays as it is.
        EXPECT_EQ(ErrorOf([&] { quelvar::WriteDesign(store, "Nr", "2"); }), kSetDataError);
        EXPECT_FALSE(store.RemoveIfEmpty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, file);
        EXPECT_EQ(reports[0].second, c.why);
        EXPECT_EQ(store.Parses(), 0u);
        ExpectOnlyChanged(before, Tree(root), {"config/quelvar/registry.reg.lock"});
    }
}

TEST_F(UnusableSettings, TheMessageNamesThePathInGerman) {
    EXPECT_EQ(quelvar::UnusableSettingsMessage("/home/anna/.config/quelvar/registry.reg",
                                               HiveStore::Unusable::kNotAFile),
              "Die Einstellungsdatei \"/home/anna/.config/quelvar/registry.reg\" ist keine "
              "gewöhnliche Datei; Quelvar beginnt mit leeren Einstellungen und lässt sie "
              "unverändert");
    EXPECT_EQ(quelvar::UnusableSettingsMessage("/x/registry.reg", HiveStore::Unusable::kTooLarge),
              "Die Einstellungsdatei \"/x/registry.reg\" ist größer als 16 MiB; Quelvar beginnt "
              "mit leeren Einstellungen und lässt sie unverändert");
    const auto cannotOpen = HiveStore::Unusable::kCannotOpen;
    EXPECT_EQ(
        quelvar::UnusableSettingsMessage("/x/registry.reg", cannotOpen, EACCES),
        "Die Einstellungsdatei \"/x/registry.reg\" kann nicht geöffnet werden: keine Berechtigung "
        "zum Lesen; Quelvar beginnt mit leeren Einstellungen und lässt sie unverändert");
    EXPECT_EQ(
        quelvar::UnusableSettingsMessage("/x/registry.reg", cannotOpen, ELOOP),
        "Die Einstellungsdatei \"/x/registry.reg\" kann nicht geöffnet werden: zu viele "
        "symbolische Verknüpfungen (eine Schleife); Quelvar beginnt mit leeren Einstellungen und "
        "lässt sie unverändert");
    EXPECT_EQ(quelvar::UnusableSettingsMessage("/x/registry.reg", HiveStore::Unusable::kLocked),
              "Die Einstellungsdatei \"/x/registry.reg\" ist von einem anderen Programm gesperrt; "
              "Quelvar liest sie, kann aber nichts speichern, solange die Sperre besteht");
    // A file that could not be parsed: the box names the line at fault.
    EXPECT_EQ(quelvar::DamagedSettingsMessage("/x/registry.reg.damaged-20261216-101500",
                                              "Zeile 7: unverständliche Zeile"),
              "Die Einstellungsdatei war beschädigt (Zeile 7: unverständliche Zeile) und wurde "
              "als \"/x/registry.reg.damaged-20261216-101500\" aufbewahrt; Quelvar beginnt mit "
              "leeren Einstellungen");
}

// Runs the action in a child process that has become the given user (as root; otherwise as
// this user) and gives what it returned, or how it failed.
std::string AsUser(uid_t uid, const std::function<std::string()>& action) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "(keine Pipe)";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "(kein Kindprozess)";
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        std::string result;
        try {
            result = action();
        } catch (const quelvar::Error& e) {
            result = e.what();
        } catch (...) {
            result = "(andere Ausnahme)";
        }
        [[maybe_unused]] auto n = ::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(Kindprozess endete mit " + std::to_string(status) + ")";
    return result;
}

// Runs the body in a child process and gives back what it returned. When the tests run as
// root, the child first becomes the unprivileged user 65534, for whom file modes count.
std::string InChildAsUser(const std::function<std::string()>& body) {
    return AsUser(65534, body);
}

// Gives the settings folder (and everything in it) to the user the child becomes.
void HandToChildUser(const fs::path& root, const fs::path& config) {
    if (::geteuid() != 0)
        return;
    fs::permissions(root, fs::perms(0755));
    ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
    for (const auto& entry : fs::recursive_directory_iterator(config))
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
}

// A settings file that cannot be opened (no read permission, a loop of links) is reported
// like a FIFO: once, naming the reason; never read, never written, left as it is.
TEST_F(UnusableSettings, FilesThatCannotBeOpenedAreReportedWithTheReason) {
    const fs::path config = root / "config";
    const fs::path folder = config / "quelvar";
    const fs::path file = folder / "registry.reg";
    const std::string stored = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Design]\n"
                               "\"Nr\"=\"4\"\n";
    struct Case {
        const char* what;
        void (*make)(const fs::path& file, const std::string& text);
        int error;
    } cases[] = {
        {"mode 000",
         [](const fs::path& f, const std::string& text) {
             WriteFile(f, text);
             fs::permissions(f, fs::perms::none);
         },
         EACCES},
        {"a loop of links",
         [](const fs::path& f, const std::string&) {
             fs::create_symlink("loop.reg", f);
             fs::create_symlink("registry.reg", f.parent_path() / "loop.reg");
         },
         ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config);
        fs::create_directories(folder);
        c.make(file, stored);
        HandToChildUser(root, config);
        const auto before = Tree(root);
        const std::string result = InChildAsUser([&] {
            std::string reports;
            HiveStore store(file, {}, [&](const fs::path& p, HiveStore::Unusable why, int error) {
                reports += p.string() + " " + std::to_string(static_cast<int>(why)) + " " +
                           std::to_string(error) + ";";
            });
            // Start-up's reads report it; the write that follows fails without a second report.
            std::string out;
            out += quelvar::DesignValueExists(store, "Nr") ? "gelesen " : "leer ";
            out += quelvar::LeftValueExists(store, "WertLeft") ? "gelesen " : "leer ";
            out += reports + " ";
            out += ErrorOf([&] { quelvar::WriteDesign(store, "Nr", "2"); }) + " ";
            return out + "Parses " + std::to_string(store.Parses()) + " Meldungen " + reports;
        });
        const std::string report =
            file.string() + " " +
            std::to_string(static_cast<int>(HiveStore::Unusable::kCannotOpen)) + " " +
            std::to_string(c.error) + ";";
        EXPECT_EQ(result, "leer leer " + report + " " + kSetDataError + " Parses 0 Meldungen " +
                              report);
        ExpectOnlyChanged(before, Tree(root), {"config/quelvar/registry.reg.lock"});
    }
}

// A settings file the user made read-only is never replaced: the save fails with the
// program's write error and the file keeps its bytes, its inode and its mode.
TEST_F(Hostile, AReadOnlySettingsFileIsNotReplaced) {
    const fs::path config = root / "config";
    const fs::path folder = config / "quelvar";
    const fs::path file = folder / "registry.reg";
    fs::create_directories(folder);
    WriteFile(file, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Design]\n\"Nr\"=\"4\"\n");
    fs::permissions(file, fs::perms(0400));
    HandToChildUser(root, config);
    const auto before = Tree(root);
    struct stat old {};
    ASSERT_EQ(::stat(file.c_str(), &old), 0);

    const std::string result = InChildAsUser([&] {
        HiveStore store(file);
        const std::string error = ErrorOf([&] { quelvar::WriteDesign(store, "Nr", "2"); });
        return error + " " + quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr");
    });
    EXPECT_EQ(result, kSetDataError + " 4");
    struct stat now {};
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode & 07777, 0400u);
    ExpectOnlyChanged(before, Tree(root), {"config/quelvar/registry.reg.lock"});
}

// A lock that another process holds and never lets go: reads wait a bounded time once,
// then read the file without it and say so once; writes fail after the wait with the
// program's write error and change nothing. Once the lock is free, all works again.
TEST_F(UnusableSettings, AHeldLockIsWaitedForABoundedTime) {
    const fs::path folder = root / "config" / "quelvar";
    const fs::path file = folder / "registry.reg";
    {
        HiveStore seeded(file);
        quelvar::WriteDesign(seeded, "Nr", "4");
    }
    const quelvar::UniqueFd holder(::open((folder / "registry.reg.lock").c_str(), O_RDWR));
    ASSERT_TRUE(holder.Valid());
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0); // another open file: another holder
    const std::string saved = ReadFile(file);

    std::vector<HiveStore::Unusable> reports;
    HiveStore store(file, {}, [&](const fs::path&, HiveStore::Unusable why, int) {
        reports.push_back(why);
    });
    const auto wait = std::chrono::milliseconds(300);
    store.SetLockWait(wait);
    const auto start = std::chrono::steady_clock::now();
    // Start-up's reads: the stored values, the first read waited for.
    EXPECT_TRUE(quelvar::DesignValueExists(store, "Nr"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, wait);
    EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), "4");
    EXPECT_FALSE(quelvar::LernmodusValueExists(store, "Nr"));
    EXPECT_FALSE(quelvar::LeftValueExists(store, "WertLeft"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3 * wait);
    EXPECT_EQ(reports, std::vector<HiveStore::Unusable> {HiveStore::Unusable::kLocked});

    const auto writeStart = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { quelvar::WriteDesign(store, "Nr", "5"); }), kSetDataError);
    EXPECT_GE(std::chrono::steady_clock::now() - writeStart, wait);
    EXPECT_EQ(ReadFile(file), saved);
    EXPECT_EQ(reports.size(), 1u);

    ASSERT_EQ(::flock(holder.Get(), LOCK_UN), 0);
    quelvar::WriteDesign(store, "Nr", "5");
    EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), "5");
    EXPECT_EQ(reports.size(), 1u);
    // The program waits a few seconds at most.
    EXPECT_LE(HiveStore::kLockWait, std::chrono::seconds(5));
}

// ---- A large settings file is parsed once per change ----

TEST_F(Hostile, ALargeSettingsFileIsParsedOncePerChange) {
    const fs::path file = root / "registry.reg";
    std::string text =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelvar\\Design]\n\"Nr\"=\"3\"\n\n";
    for (int key = 0; key < 200; ++key) {
        text += "[HKEY_CURRENT_USER\\Software\\Viel\\K" + std::to_string(key) + "]\n";
        for (int v = 0; v < 100; ++v)
            text += "\"W" + std::to_string(v) + "\"=\"" + std::to_string(key * 100 + v) + "\"\n";
        text += "\n";
    }
    WriteFile(file, text);
    HiveStore store(file);
    // The reads of a start-up: position, design, learning mode.
    EXPECT_FALSE(quelvar::LeftValueExists(store, "WertLeft"));
    ASSERT_TRUE(quelvar::DesignValueExists(store, "Nr"));
    EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), "3");
    EXPECT_FALSE(quelvar::LernmodusValueExists(store, "Nr"));
    EXPECT_EQ(store.Parses(), 1u);

    // A write reads the file anew under the lock, and its own result needs no new parse.
    quelvar::WriteDesign(store, "Nr", "5");
    EXPECT_EQ(store.Parses(), 2u);
    EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), "5");
    EXPECT_EQ(store.Parses(), 2u);
    // Every value is kept.
    const HiveData hive = quelvar::ParseHive(ReadFile(file));
    std::size_t values = 0;
    for (const auto& [path, key] : hive.keys)
        values += key.values.size();
    EXPECT_EQ(values, 20001u);
    EXPECT_EQ(hive.keys.at("Software\\Viel\\K199").values.at("W99").data,
              std::string("19999\0", 6));

    // Another copy's change is seen: a new file, parsed once.
    HiveStore other(file);
    quelvar::WriteDesign(other, "Nr", "6");
    EXPECT_EQ(quelvar::ReadSetting(store, quelvar::kDesignKey, "Nr"), "6");
    EXPECT_TRUE(quelvar::DesignValueExists(store, "Nr"));
    EXPECT_EQ(store.Parses(), 3u);
}

// ---- The program's own path after an upgrade in place ----

TEST_F(Hostile, AReplacedExecutableIsFoundUnderItsPlainName) {
    const fs::path app = root / "app";
    fs::create_directories(app);
    const fs::path program = app / "quelvar";
    // Nothing at the plain name: the report stays as it is.
    EXPECT_EQ(quelvar::ProgramPathFromProcLink(app / "quelvar (deleted)"),
              app / "quelvar (deleted)");
    WriteFile(program, "new program");
    EXPECT_EQ(quelvar::ProgramPathFromProcLink(app / "quelvar (deleted)"), program);
    EXPECT_EQ(quelvar::ProgramPathFromProcLink(program), program);
    // A program really named so is kept.
    WriteFile(app / "quelvar (deleted)", "a program of that very name");
    EXPECT_EQ(quelvar::ProgramPathFromProcLink(app / "quelvar (deleted)"),
              app / "quelvar (deleted)");
    fs::remove(app / "quelvar (deleted)");
    // A folder at the plain name is no program.
    fs::remove(program);
    fs::create_directories(program);
    EXPECT_EQ(quelvar::ProgramPathFromProcLink(app / "quelvar (deleted)"),
              app / "quelvar (deleted)");
}

// The real thing: a running program whose file is replaced by a new one.
TEST_F(Hostile, ARunningProgramReplacedInPlaceStillNamesItsPath) {
    const fs::path app = root / "my app";
    fs::create_directories(app);
    const fs::path program = app / "quelvar";
    fs::copy_file(QUELVAR_HIVE_CHILD, program);
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string path = program.string(), mode = "ownpath";
    char* argv[] = {path.data(), mode.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The upgrade: a new file is renamed over the running one.
    fs::copy_file(QUELVAR_HIVE_CHILD, app / "quelvar.new");
    fs::rename(app / "quelvar.new", program);
    std::error_code error;
    const std::string reported =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    EXPECT_TRUE(reported.ends_with(" (deleted)")) << reported; // the setup is what it claims
    ASSERT_EQ(::write(in[1], "g", 1), 1);
    std::string line;
    char c = 0;
    pollfd p {out[0], POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    ::close(out[0]);
    EXPECT_EQ(line, program.string());
}

// ---- Autostart names that differ only in case ----

TEST_F(Hostile, AutostartEntriesInAnyCaseAreTheEntry) {
    const fs::path folder = root / "autostart";
    fs::create_directories(folder);
    WriteFile(folder / "other.desktop", "[Desktop Entry]\nExec=other\n");
    WriteFile(folder / "Quelvar.desktop.bak", "kept\n");
    for (const char* name : {"quelvar.desktop", "QUELVAR.desktop", "QuelVar.DESKTOP"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(quelvar::AutostartValueExists(folder, "Quelvar"));
        WriteFile(folder / name, "[Desktop Entry]\nExec=/usr/bin/quelvar\n");
        EXPECT_TRUE(quelvar::AutostartValueExists(folder, "Quelvar"));
        // "Autostart an" replaces it and adds no second one.
        const auto before = Tree(root);
        quelvar::WriteAutostart(folder, "Quelvar", quelvar::QuoteExecArgument("/opt/q/quelvar"));
        ExpectOnlyChanged(before, Tree(root), {"autostart/" + std::string(name)});
        EXPECT_NE(ReadFile(folder / name).find("Exec=\"/opt/q/quelvar\""), std::string::npos);
        quelvar::DeleteAutostart(folder, "Quelvar");
        EXPECT_FALSE(quelvar::AutostartValueExists(folder, "Quelvar"));
    }
    // "Autostart aus" takes away every spelling, never a folder of such a name.
    WriteFile(folder / "Quelvar.desktop", "a");
    WriteFile(folder / "quelvar.desktop", "b");
    fs::create_symlink("../outside/victim.txt", folder / "QUELVAR.desktop");
    fs::create_directories(folder / "quelVAR.desktop");
    const auto before = Tree(root);
    quelvar::DeleteAutostart(folder, "Quelvar");
    ExpectOnlyChanged(
        before, Tree(root),
        {"autostart/Quelvar.desktop", "autostart/quelvar.desktop", "autostart/QUELVAR.desktop"});
    EXPECT_EQ(Names(folder),
              (std::set<std::string> {"other.desktop", "Quelvar.desktop.bak", "quelVAR.desktop"}));
}

// A path that is not UTF-8 would give an entry no desktop starts: refused, no entry.
TEST_F(Hostile, AnAutostartEntryThatIsNotUtf8IsRefused) {
    const fs::path folder = root / "autostart";
    const auto before = Tree(root);
    EXPECT_EQ(ErrorOf([&] {
                  quelvar::WriteAutostart(folder, "Quelvar",
                                          quelvar::QuoteExecArgument("/opt/gr\xf6\xdf"
                                                                     "e/quelvar"));
              }),
              kAutostartError);
    EXPECT_FALSE(quelvar::AutostartValueExists(folder, "Quelvar"));
    ExpectOnlyChanged(before, Tree(root), {"autostart"});
    EXPECT_TRUE(!fs::exists(folder) || Names(folder).empty());
}

// ---- Removal that cannot finish changes nothing ----

// The removal as a user who may not write the program's folder (a system-wide install).
// As root the removal runs in a child process that has become a normal user; otherwise
// the folder's write bit is cleared.
TEST_F(Hostile, ARemovalThatCannotFinishChangesNothing) {
    const uid_t nobody = 65534;
    const bool root_ = ::geteuid() == 0;
    const fs::path app = root / "app";
    fs::create_directories(app);
    WriteFile(app / "quelvar", "program");
    fs::permissions(app / "quelvar", fs::perms(0755));
    const fs::path config = root / "config";
    const fs::path hiveFile = config / "quelvar" / "registry.reg";
    {
        HiveStore hive(hiveFile);
        quelvar::WriteDesign(hive, "Nr", "4");
    }
    WriteFile(config / "quelvar" / "registry.reg.damaged-20260101-000000", "alt\n");
    quelvar::WriteAutostart(config / "autostart", "Quelvar", "\"/x/quelvar\"");
    if (root_) {
        fs::permissions(root, fs::perms(0755));
        for (const auto& entry : fs::recursive_directory_iterator(config))
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(config.c_str(), nobody, nobody), 0);
    } else {
        fs::permissions(app, fs::perms(0555));
        if (::access(app.c_str(), W_OK) == 0)
            GTEST_SKIP() << "this process can write a folder without write rights";
    }
    const auto before = Tree(root);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (root_ &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(3);
        std::string message = "(kein Fehler)";
        try {
            HiveStore hive(hiveFile);
            quelvar::RemoveQuelvar(hive, config / "autostart", app / "quelvar");
        } catch (const quelvar::Error& e) {
            message = e.what();
        } catch (...) {
            message = "(andere Ausnahme)";
        }
        [[maybe_unused]] auto n = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::permissions(app, fs::perms(0755));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(message, "Dateizugriff verweigert");
    ExpectOnlyChanged(before, Tree(root), {"app"});
}

TEST_F(Hostile, TheDeleteCheckSeesFoldersAndFiles) {
    const fs::path app = root / "app";
    fs::create_directories(app);
    EXPECT_EQ(quelvar::WhyNotDeletable(app / "quelvar"), 0); // nothing to delete
    WriteFile(app / "quelvar", "program");
    EXPECT_EQ(quelvar::WhyNotDeletable(app / "quelvar"), 0);
    EXPECT_EQ(quelvar::WhyNotDeletable(root / "missing" / "quelvar"), ENOENT);
    WriteFile(root / "plain", "x");
    EXPECT_EQ(quelvar::WhyNotDeletable(root / "plain" / "quelvar"), ENOTDIR);
}

// Where the removal runs, the settings folder's own leftovers go too.
TEST_F(Hostile, TheRemovalTakesTheSettingsLeftoversAlong) {
    const fs::path app = root / "app";
    fs::create_directories(app);
    WriteFile(app / "quelvar", "program");
    const fs::path folder = root / "config" / "quelvar";
    HiveStore hive(folder / "registry.reg");
    quelvar::WriteDesign(hive, "Nr", "4");
    WriteFile(folder / "registry.reg.damaged-20260101-000000", "alte Einstellungen\n");
    WriteFile(folder / "registry.reg.damaged-20260101-000000-1", "ältere\n");
    fs::create_symlink("../../outside/victim.txt", folder / "registry.reg.damaged-20250101-000000");
    fs::create_symlink("../../outside/other.txt", folder / "registry.reg.tmp-abcdefabcdef");
    const auto before = Tree(root);
    quelvar::RemoveQuelvar(hive, root / "config" / "autostart", app / "quelvar");
    ExpectOnlyChanged(before, Tree(root),
                      {"app/quelvar.sh", "config/autostart", "config/quelvar",
                       "config/quelvar/registry.reg", "config/quelvar/registry.reg.lock",
                       "config/quelvar/registry.reg.damaged-20260101-000000",
                       "config/quelvar/registry.reg.damaged-20260101-000000-1",
                       "config/quelvar/registry.reg.damaged-20250101-000000",
                       "config/quelvar/registry.reg.tmp-abcdefabcdef"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(app / "quelvar.sh"));
    EXPECT_TRUE(fs::exists(app / "quelvar")); // the script deletes it once the program ended
}

// ---- Installed by the package manager or into a prefix ----

TEST_F(Hostile, AnInstallIntoAPrefixIsRemovedByItsList) {
    const fs::path prefix = root / "prefix with blank";
    const fs::path program = prefix / "bin" / "quelvar";
    const fs::path share = prefix / "share";
    const std::vector<fs::path> installed = {
        share / "applications" / "quelvar.desktop",
        share / "icons" / "hicolor" / "48x48" / "apps" / "quelvar.png",
        share / "icons" / "hicolor" / "scalable" / "apps" / "quelvar.svg",
        share / "metainfo" / "de.quelvar.Quelvar.metainfo.xml",
        share / "quelvar" / "installed-files",
        share / "doc" / "quelvar" / "copyright",
    };
    for (const fs::path& file : installed) {
        fs::create_directories(file.parent_path());
        WriteFile(file, "installiert: " + file.filename().string() + "\n");
    }
    fs::create_directories(program.parent_path());
    WriteFile(program, "program");
    // Decoys: beside the installed files, outside the prefix, a folder, and links.
    WriteFile(share / "applications" / "other.desktop", "fremd\n");
    fs::create_directories(share / "icons" / "hicolor" / "48x48" / "apps" / "folder.png");
    fs::create_symlink(outside / "victim.txt", share / "applications" / "link.desktop");
    fs::create_symlink(outside, share / "linked-folder");
    fs::create_directories(share / "quelvar");
    WriteFile(share / "quelvar" / "mine.txt", "vom Nutzer\n");

    std::string list;
    for (const fs::path& file : installed)
        list += file.string() + "\n";
    list += program.string() + "\n";
    list += (outside / "other.txt").string() + "\n"; // outside the prefix
    list += (prefix / "share" / ".." / ".." / "outside" / "victim.txt").string() + "\n";
    list += (share / "linked-folder" / "victim.txt").string() + "\n";  // through a link
    list += (share / "applications" / "link.desktop").string() + "\n"; // a link: it goes
    list += (share / "icons" / "hicolor" / "48x48" / "apps" / "folder.png").string() + "\n";
    list += "relative/path\n\n" + (share / "missing.txt").string() + "\n";
    WriteFile(share / "quelvar" / "installed-files", list);
    const auto before = Tree(root);

    EXPECT_EQ(quelvar::InstalledFilesList(program), share / "quelvar" / "installed-files");
    quelvar::RemoveInstalledFiles(program);
    std::set<std::string> expected;
    for (const fs::path& file : installed)
        expected.insert(fs::relative(file, root).string());
    expected.insert(fs::relative(share / "applications" / "link.desktop", root).string());
    expected.insert(fs::relative(share / "doc" / "quelvar", root).string());
    ExpectOnlyChanged(before, Tree(root), expected);
    for (const fs::path& file : installed)
        EXPECT_FALSE(fs::exists(file)) << file;
    // The program's own emptied folder goes, a shared one stays.
    EXPECT_FALSE(fs::exists(share / "doc" / "quelvar"));
    EXPECT_TRUE(fs::is_directory(share / "doc"));
    EXPECT_TRUE(fs::is_directory(share / "metainfo"));
    EXPECT_TRUE(fs::exists(program));
    // share/quelvar still holds the user's own file, so it stays; emptied, it goes.
    EXPECT_TRUE(fs::is_directory(share / "quelvar"));
    fs::remove(share / "quelvar" / "mine.txt");
    WriteFile(share / "quelvar" / "installed-files", "");
    quelvar::RemoveInstalledFiles(program);
    EXPECT_TRUE(fs::exists(share / "quelvar" / "installed-files")); // not in its own list
    fs::remove(share / "quelvar" / "installed-files");
    quelvar::RemoveInstalledFiles(program); // no list: nothing
    EXPECT_TRUE(fs::is_directory(share / "quelvar"));
}

// ---- The list of installed files counts only when no one else could have put it there ----

constexpr uid_t kOtherUser = 65534;

// A source install into root/prefix: the program, the files the install put there, the
// list naming them all; and a file of the user's in the prefix that a planted list names.
class InstallList : public Hostile {
protected:
    const fs::path prefix = root / "prefix";
    const fs::path program = prefix / "bin" / "quelvar";
    const fs::path list = prefix / "share" / "quelvar" / "installed-files";
    const fs::path mine = prefix / "share" / "notes" / "meine-notizen.txt";
    std::vector<fs::path> installed = {
        prefix / "share" / "applications" / "quelvar.desktop",
        prefix / "share" / "doc" / "quelvar" / "copyright",
        list,
    };

    void SetUp() override {
        Hostile::SetUp();
        fs::permissions(root, fs::perms(0755)); // another user may look in
        for (const fs::path& file : installed) {
            fs::create_directories(file.parent_path());
            WriteFile(file, "installiert\n");
        }
        fs::create_directories(program.parent_path());
        WriteFile(program, "program");
        fs::create_directories(mine.parent_path());
        WriteFile(mine, "vom Nutzer\n");
        WriteList(prefix, {});
    }

    // The list naming the program and the installed files of this prefix, and more lines.
    void WriteList(const fs::path& at, const std::vector<fs::path>& more) {
        std::string text = program.string() + "\n";
        for (const fs::path& file : installed)
            text += file.string() + "\n";
        for (const fs::path& file : more)
            text += file.string() + "\n";
        WriteFile(at / "share" / "quelvar" / "installed-files", text);
    }

    std::set<std::string> InstalledNames() const {
        std::set<std::string> names;
        for (const fs::path& file : installed)
            names.insert(fs::relative(file, root).string());
        names.insert("prefix/share/doc/quelvar");
        names.insert("prefix/share/quelvar");
        return names;
    }
};

// Each setup another user could have arranged (or that another user could change) leaves
// the list unused: nothing it names goes. The untouched setup shows the list would count.
TEST_F(InstallList, CountsOnlyWhenNoOneElseCouldHavePutItThere) {
    const bool asRoot = ::geteuid() == 0;
    struct Case {
        const char* what;
        bool needsRoot; // another owner needs root to arrange
        std::function<void()> arrange;
    };
    const auto own = [](const fs::path& path) {
        ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
    };
    const auto mode = [](const fs::path& path, unsigned bits) {
        ASSERT_EQ(::chmod(path.c_str(), bits), 0) << path;
    };
    const fs::path share = prefix / "share";
    const Case cases[] = {
        {"the list belongs to another user", true, [&] { own(list); }},
        {"share/quelvar belongs to another user", true, [&] { own(share / "quelvar"); }},
        {"share belongs to another user", true, [&] { own(share); }},
        {"the prefix belongs to another user", true, [&] { own(prefix); }},
        {"others may write the list", false, [&] { mode(list, 0666); }},
        {"the group may write the list", false, [&] { mode(list, 0664); }},
        {"others may write share/quelvar", false, [&] { mode(share / "quelvar", 0777); }},
        {"the group may write share", false, [&] { mode(share, 0775); }},
        {"the prefix is like /tmp", false, [&] { mode(prefix, 01777); }},
        {"the list is a link", false,
         [&] {
             fs::create_directories(root / "elsewhere");
             fs::rename(list, root / "elsewhere" / "installed-files");
             fs::create_symlink(root / "elsewhere" / "installed-files", list);
         }},
        {"the list names another program", false,
         [&] {
             std::string text = ReadFile(list);
             text.erase(0, text.find('\n') + 1);
             WriteFile(list, text + (prefix / "bin" / "other").string() + "\n");
         }},
        {"the program does not stand in bin", false,
         [&] {
             fs::rename(prefix / "bin", prefix / "tools");
             std::string text = ReadFile(list);
             text.replace(0, text.find('\n'), (prefix / "tools" / "quelvar").string());
             WriteFile(list, text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !asRoot)
            continue;
        fs::remove_all(root);
        fs::create_directories(root);
        SetUp();
        WriteList(prefix, {mine});
        c.arrange();
        fs::path executable = program;
        if (!fs::exists(executable))
            executable = prefix / "tools" / "quelvar";
        const auto before = Tree(root);
        EXPECT_EQ(ErrorOf([&] { quelvar::RemoveInstalledFiles(executable); }), "(kein Fehler)");
        ExpectOnlyChanged(before, Tree(root), {});
    }
    // The setup as an install leaves it: the list counts (the user's own file named in
    // it goes too: the list is the user's).
    fs::remove_all(root);
    fs::create_directories(root);
    SetUp();
    const auto before = Tree(root);
    quelvar::RemoveInstalledFiles(program);
    ExpectOnlyChanged(before, Tree(root), InstalledNames());
    EXPECT_TRUE(fs::exists(program));
}

// The planted list as it happens: the program copied one folder below a folder everyone
// may write (/tmp/x/quelvar makes /tmp the prefix), and another user, a real one, writes
// share/quelvar/installed-files there naming this user's files.
TEST_F(InstallList, APlantedListDeletesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to arrange";
    const fs::path shared = root / "tmp";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    struct Case {
        const char* what;
        fs::path program;
    } cases[] = {
        {"program one below the shared folder", shared / "x" / "quelvar"},
        {"program in bin below the shared folder", shared / "bin" / "quelvar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.program.parent_path());
        WriteFile(c.program, "program");
        WriteFile(shared / "victim.txt", "Daten des Nutzers\n");
        const std::string planted = AsUser(kOtherUser, [&] {
            const fs::path folder = shared / "share" / "quelvar";
            fs::create_directories(folder);
            WriteFile(folder / "installed-files",
                      c.program.string() + "\n" + (shared / "victim.txt").string() + "\n" +
                          (c.program.parent_path() / "..").string() + "/victim.txt\n");
            return std::string("gepflanzt");
        });
        ASSERT_EQ(planted, "gepflanzt");
        const auto before = Tree(root);
        HiveStore hive(root / "config" / "quelvar" / "registry.reg");
        quelvar::WriteDesign(hive, "Nr", "4");
        const fs::path script =
            quelvar::RemoveQuelvar(hive, root / "config" / "autostart", c.program);
        EXPECT_EQ(ReadFile(shared / "victim.txt"), "Daten des Nutzers\n");
        // Only the program's own: its script (the script then deletes the program) and its
        // settings.
        ExpectOnlyChanged(before, Tree(root),
                          {fs::relative(script, root).string(), "config", "config/autostart",
                           "config/quelvar", "config/quelvar/registry.reg",
                           "config/quelvar/registry.reg.lock"});
        fs::remove_all(shared / "share");
        fs::remove_all(c.program.parent_path());
        fs::remove_all(root / "config");
    }
}

// The whole list is checked before anything goes: what cannot be removed is named, in
// German, and nothing changes; the removal script named in a list is left to run.
TEST_F(InstallList, IsCheckedWholeBeforeAnythingGoes) {
    const fs::path config = root / "config";
    const auto removal = [&] {
        HiveStore hive(config / "quelvar" / "registry.reg");
        return quelvar::RemoveQuelvar(hive, config / "autostart", program).string();
    };
    {
        HiveStore hive(config / "quelvar" / "registry.reg");
        quelvar::WriteDesign(hive, "Nr", "4");
        quelvar::WriteAutostart(config / "autostart", "Quelvar", "\"/x/quelvar\"");
    }

    // Over the size limit: named, nothing changes.
    std::string large = ReadFile(list);
    large.resize((std::size_t{4} << 20) + 1, '#');
    WriteFile(list, large);
    auto before = Tree(root);
    EXPECT_EQ(ErrorOf(removal), "Quelvar wurde nicht entfernt: die Liste der installierten "
                                "Dateien \"" +
                                    list.string() + "\" ist größer als 4 MiB");
    ExpectOnlyChanged(before, Tree(root), {"config/quelvar/registry.reg.lock"});

    // A listed file this user may not delete (in a folder of root's): named, nothing changes.
    if (::geteuid() == 0) {
        WriteList(prefix, {});
        const fs::path locked = prefix / "share" / "icons" / "quelvar.png";
        fs::create_directories(locked.parent_path());
        WriteFile(locked, "icon");
        WriteList(prefix, {locked});
        for (const auto& entry : fs::recursive_directory_iterator(root))
            ASSERT_EQ(::lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(locked.parent_path().c_str(), 0, 0), 0);
        before = Tree(root);
        EXPECT_EQ(AsUser(kOtherUser, removal),
                  "Quelvar wurde nicht entfernt: Diese Dateien der Installation können nicht "
                  "gelöscht werden:\n" +
                      locked.string() + " (Dateizugriff verweigert)");
        ExpectOnlyChanged(before, Tree(root), {});
        // Once it may, the same user's removal goes through.
        ASSERT_EQ(::chown(locked.parent_path().c_str(), kOtherUser, kOtherUser), 0);
        EXPECT_EQ(AsUser(kOtherUser, removal), (prefix / "bin" / "quelvar.sh").string());
        EXPECT_FALSE(fs::exists(locked));
        for (const fs::path& file : installed)
            EXPECT_FALSE(fs::exists(file)) << file;
    }
}

// A list naming the removal script (and the program) leaves both to the script.
TEST_F(InstallList, NeverTakesTheRemovalScript) {
    const fs::path script = prefix / "bin" / "quelvar.sh";
    WriteFile(script, "an old script");
    WriteList(prefix, {script, prefix / "bin" / "." / "quelvar.sh", program});
    HiveStore hive(root / "config" / "quelvar" / "registry.reg");
    EXPECT_EQ(quelvar::RemoveQuelvar(hive, root / "config" / "autostart", program), script);
    ASSERT_TRUE(fs::exists(script));
    EXPECT_NE(ReadFile(script).find("rm -f"), std::string::npos);
    EXPECT_TRUE(fs::exists(program));
    for (const fs::path& file : installed)
        EXPECT_FALSE(fs::exists(file)) << file;
}

} // namespace
