// One copy per user and display, through the real local socket in a temporary folder:
// hand-over with the starter's token, a server that outlives failed accepts, silent and
// crowding starts and a removed socket, a held start lock, the places the socket may stand
// in, and the hand-over bringing back a window that no screen shows.
#include "desktop/launch_activation.h"
#include "desktop/single_instance.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quelvar::SingleInstance;
using quelvar::testing::TempDir;
using quelvar::testing::WaitUntil;
using Start = SingleInstance::Start;

// A start in a thread of its own, since the running copy answers only from the event loop.
std::future<Start> StartLater(const std::string& address, const std::string& token = {},
                              const std::string& startupId = {}) {
    return std::async(std::launch::async, [address, token, startupId] {
        SingleInstance later(address, SingleInstance::Limits{});
        return later.Claim(token, startupId);
    });
}

// Runs the event loop until the later start has its answer.
Start Outcome(std::future<Start>& later) {
    const bool done = WaitUntil(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        30000);
    EXPECT_TRUE(done) << "the later start did not end";
    return done ? later.get() : Start::Alone;
}

// A raw connection to the running copy, as a start that misbehaves makes it.
class RawClient {
public:
    RawClient() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~RawClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Connect(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    void Send(const std::string& text) const {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // What arrived so far; closed once the other side has closed the connection.
    std::string received;
    bool closed = false;
    void Poll() {
        char buffer[64];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                closed = true;
            return;
        }
    }

private:
    int fd_;
};

class OneCopy : public ::testing::Test {
protected:
    TempDir dir;
    const fs::path folder = dir.path() / "run";
    const std::string address = (folder / "quelvar-x11-_3a5.socket").string();

    void SetUp() override { ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0); }

    // The running copy; the requests it was asked, with their tokens, and their startup
    // ids.
    std::vector<QString> requests;
    std::vector<QString> startupIds;
    std::unique_ptr<SingleInstance> Running(SingleInstance::Limits limits = {}) {
        auto running = std::make_unique<SingleInstance>(address, limits);
        QObject::connect(running.get(), &SingleInstance::ShowRequested,
                         [this](const QString& token, const QString& startupId) {
                             requests.push_back(token);
                             startupIds.push_back(startupId);
                         });
        EXPECT_EQ(running->Claim(), Start::First);
        return running;
    }
};

TEST_F(OneCopy, ALaterStartHandsOverWithItsTokenAndAKilledCopysSocketIsTakenOver) {
    {
        auto running = Running();
        ASSERT_TRUE(running->Listening());
        auto later = StartLater(address, "weston-token_42");
        EXPECT_EQ(Outcome(later), Start::HandedOver);
        auto plain = StartLater(address);
        EXPECT_EQ(Outcome(plain), Start::HandedOver);
        auto launched = StartLater(address, "gnome-shell-7-q_TIME99", "gnome-shell-7-q_TIME99");
        EXPECT_EQ(Outcome(launched), Start::HandedOver);
        auto x11 = StartLater(address, "", "kde;host;1;2_TIME5");
        EXPECT_EQ(Outcome(x11), Start::HandedOver);
        EXPECT_EQ(requests,
                  (std::vector<QString>{"weston-token_42", "", "gnome-shell-7-q_TIME99", ""}));
        EXPECT_EQ(startupIds,
                  (std::vector<QString>{"", "", "gnome-shell-7-q_TIME99", "kde;host;1;2_TIME5"}));
    }
    // A copy that ended removed its socket; one killed leaves it, and the next start takes
    // the place over.
    EXPECT_FALSE(fs::exists(address));
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        address.copy(where.sun_path, sizeof where.sun_path - 1);
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
        ::close(stale);
    }
    auto next = Running();
    EXPECT_TRUE(next->Listening());
}

// Requests the running copy takes, and those it drops without an answer.
TEST_F(OneCopy, OnlyAShowRequestWithAPrintableTokenIsTaken) {
    const std::map<std::string, std::optional<std::string>> cases = {
        {"show", ""},
        {"show abc-DEF_123.x", "abc-DEF_123.x"},
        {"show " + std::string(256, 't'), std::string(256, 't')},
        {"show " + std::string(257, 't'), std::nullopt},
        {"show ", std::nullopt},
        {"show a b", std::nullopt},
        {"show a\tb", std::nullopt},
        {"show \xc3\xa4", std::nullopt},
        {"showx", std::nullopt},
        {"Show", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, token] : cases) {
        std::string parsed = "unchanged";
        EXPECT_EQ(quelvar::ParseShowRequest(line, parsed), token.has_value()) << line;
        if (token) {
            EXPECT_EQ(parsed, *token) << line;
        }
    }
    EXPECT_EQ(quelvar::ShowRequest(""), "show\n");
    EXPECT_EQ(quelvar::ShowRequest("t1"), "show t1\n");
    // The startup id on a line of its own, which a copy that reads only the first line
    // leaves alone.
    EXPECT_EQ(quelvar::ShowRequest("t1", "s_TIME5"), "show t1\nstartup s_TIME5\n");
    EXPECT_EQ(quelvar::ShowRequest("", "s"), "show\nstartup s\n");
    const std::map<std::string, std::optional<std::string>> startupLines = {
        {"startup gtk-launch-12-host-quelvar-0_TIME4711", "gtk-launch-12-host-quelvar-0_TIME4711"},
        {"startup " + std::string(256, 's'), std::string(256, 's')},
        {"startup " + std::string(257, 's'), std::nullopt},
        {"startup ", std::nullopt},
        {"startup a b", std::nullopt},
        {"startupx", std::nullopt},
        {"show", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, id] : startupLines) {
        std::string parsed = "unchanged";
        EXPECT_EQ(quelvar::ParseStartupLine(line, parsed), id.has_value()) << line;
        EXPECT_EQ(parsed, id.value_or("")) << line;
    }

    // Over the socket: a wrong or overlong line gets no answer and shows nothing.
    auto running = Running();
    for (const std::string& bad : {std::string("hello\n"), std::string(600, 'x')}) {
        RawClient client;
        ASSERT_TRUE(client.Connect(address));
        client.Send(bad);
        ASSERT_TRUE(WaitUntil([&] {
            client.Poll();
            return client.closed;
        }));
        EXPECT_EQ(client.received, "");
    }
    EXPECT_TRUE(requests.empty());
}

// Out of descriptors, the server cannot accept; it keeps its socket and serves the waiting
// start once descriptors are free again.
TEST_F(OneCopy, AFailedAcceptDoesNotEndTheServer) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own checks open descriptors (a pipe to probe memory); with every
    // descriptor taken they report live objects as broken. The plain build runs this test.
    GTEST_SKIP() << "takes every file descriptor, which the sanitizers need themselves";
#endif
    auto running = Running();
    RawClient client;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // Every free descriptor below a low limit taken, then the connection made.
    rlimit low = old;
    low.rlim_cur = 256;
    std::vector<int> taken;
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ASSERT_LT(probe, 200) << "too many descriptors open already";
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::dup(probe)) >= 0;)
        taken.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    ASSERT_TRUE(client.Connect(address));
    client.Send("show\n");
    QTest::qWait(600); // the server tries to accept, and tries again
    for (const int fd : taken)
        ::close(fd);
    ::close(probe);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);

    EXPECT_TRUE(running->Listening());
    EXPECT_TRUE(fs::exists(address)) << "the socket went";
    ASSERT_TRUE(WaitUntil([&] {
        client.Poll();
        return client.closed;
    }));
    EXPECT_EQ(client.received, "ok\n");
    auto later = StartLater(address);
    EXPECT_EQ(Outcome(later), Start::HandedOver);
    EXPECT_EQ(requests.size(), 2U);
}

// A start that says nothing (or half a line) is dropped after a while, and only so many are
// served at once: a start behind them gets its turn once they are dropped.
TEST_F(OneCopy, SilentStartsAreDroppedAndOnlyAFewServedAtOnce) {
    auto running = Running({.silentMs = 1500, .mostClients = 2});
    RawClient silent;
    RawClient half;
    RawClient waiting;
    ASSERT_TRUE(silent.Connect(address));
    ASSERT_TRUE(half.Connect(address));
    half.Send("sho");
    QTest::qWait(200);
    ASSERT_TRUE(waiting.Connect(address));
    waiting.Send("show\n");
    QTest::qWait(500);
    waiting.Poll();
    EXPECT_EQ(waiting.received, "") << "served beside two others";
    EXPECT_TRUE(requests.empty());

    ASSERT_TRUE(WaitUntil([&] {
        silent.Poll();
        half.Poll();
        return silent.closed && half.closed;
    }));
    EXPECT_EQ(silent.received + half.received, "");
    ASSERT_TRUE(WaitUntil([&] {
        waiting.Poll();
        return waiting.closed;
    }));
    EXPECT_EQ(waiting.received, "ok\n");
    EXPECT_EQ(requests.size(), 1U);
}

// A clean-up of the temporary folder removes the socket, or its folder with it: the running
// copy listens again, and later starts still find it.
TEST_F(OneCopy, TheServerListensAgainWhenItsSocketOrFolderIsRemoved) {
    auto running = Running();
    ASSERT_TRUE(fs::remove(address));
    ASSERT_TRUE(WaitUntil([&] { return fs::is_socket(address); }));
    auto later = StartLater(address);
    EXPECT_EQ(Outcome(later), Start::HandedOver);

    fs::remove_all(folder);
    ASSERT_TRUE(WaitUntil([&] { return fs::is_socket(address); }));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777U, 0700U);
    auto again = StartLater(address);
    EXPECT_EQ(Outcome(again), Start::HandedOver);
    EXPECT_EQ(requests.size(), 2U);
    EXPECT_TRUE(running->Listening());
}

// A starter that was stopped while it held the start lock keeps a later start waiting for
// a while only (5 s; here a shorter time).
TEST_F(OneCopy, AHeldStartLockDelaysAStartOnlyForAWhile) {
    EXPECT_EQ(SingleInstance::Limits{}.lockWaitMs, 5000);
    const int held = ::open((address + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SingleInstance::Limits limits;
    limits.lockWaitMs = 300;
    // In a thread of the toolkit's, where the copy that becomes the running one can listen.
    Start outcome = Start::Alone;
    bool listening = false;
    QElapsedTimer waited;
    qint64 waitedMs = 0;
    std::unique_ptr<QThread> start(QThread::create([&] {
        SingleInstance copy(address, limits);
        waited.start();
        outcome = copy.Claim();
        waitedMs = waited.elapsed();
        listening = copy.Listening();
    }));
    start->start();
    const bool ended = start->wait(QDeadlineTimer(60000));
    ::close(held); // lets a start that waits for ever end, so that the test can end
    if (!ended)
        start->wait();
    ASSERT_TRUE(ended) << "the start waited for the lock for ever";
    EXPECT_GE(waitedMs, 290) << "the start did not wait for the lock";
    EXPECT_EQ(outcome, Start::First);
    EXPECT_TRUE(listening);
}

// ---- Where the socket stands ----

class SocketPlace : public ::testing::Test {
protected:
    TempDir dir;
    std::map<std::string, std::optional<std::string>> saved;

    void Set(const char* name, const std::string& value) {
        if (!saved.contains(name)) {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name) {
        Set(name, "");
        ::unsetenv(name);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // The address, the same at every start, in a private folder of this user's.
    std::string Address() {
        const std::string address = SingleInstance::DefaultAddress();
        EXPECT_FALSE(address.empty()) << "the one-copy rule is off";
        EXPECT_LE(address.size(), sizeof(sockaddr_un::sun_path) - 1) << address;
        EXPECT_EQ(SingleInstance::DefaultAddress(), address) << "a later start looks elsewhere";
        struct stat info {};
        const fs::path folder = fs::path(address).parent_path();
        EXPECT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        EXPECT_EQ(info.st_uid, ::getuid()) << folder;
        EXPECT_EQ(info.st_mode & 077U, 0U) << folder;
        return address;
    }

    // Each place the test made, under the temporary folder.
    void Environment(const fs::path& runtime) {
        Set("XDG_RUNTIME_DIR", runtime.string());
        Set("TMPDIR", (dir.path() / "tmp").string());
        Set("HOME", (dir.path() / "home").string());
        Unset("XDG_CACHE_HOME");
        Set("DISPLAY", ":5");
        fs::create_directories(dir.path() / "home");
        fs::create_directories(dir.path() / "tmp");
        fs::permissions(dir.path() / "tmp", fs::perms(01777));
        fs::permissions(dir.path(), fs::perms(0755));
    }
};

TEST_F(SocketPlace, TheOneCopyRuleStaysOnWhereTheFirstPlaceCannotBeUsed) {
    const fs::path runtime = dir.path() / "runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    Environment(runtime);
    const std::string usual = Address();
    EXPECT_EQ(fs::path(usual).parent_path(), runtime);

    // A folder at the socket's name.
    fs::create_directory(usual);
    const std::string besideFolder = Address();
    EXPECT_NE(besideFolder, usual);
    fs::remove(usual);

    // A runtime folder whose path leaves no room for the socket's name.
    fs::path deep = runtime;
    while (deep.native().size() < 100)
        deep /= "abcdefghij";
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms(0700));
    Set("XDG_RUNTIME_DIR", deep.string());
    const std::string besideDeep = Address();
    EXPECT_FALSE(besideDeep.starts_with(deep.string()));
}

// Another user made the private folder's name in the temporary folder first: the socket
// goes to a private place of this user's own, never into that folder.
TEST_F(SocketPlace, AFolderAnotherUserMadeFirstIsNotUsed) {
    Environment(dir.path() / "no-runtime");
    Unset("XDG_RUNTIME_DIR");
    const fs::path planted = dir.path() / "tmp" / ("quelvar-" + std::to_string(::getuid()));
    if (::geteuid() == 0) {
        // As another user, as in a shared /tmp.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(3);
            ::_exit(::mkdir(planted.c_str(), 0700) == 0 ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        // Without another user at hand: a folder of the user's that others may enter.
        ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
        fs::permissions(planted, fs::perms(0777));
    }
    const std::string address = Address();
    EXPECT_FALSE(address.starts_with(planted.string())) << address;
}

// The display's part of the name: one display, one name, however DISPLAY spells it.
TEST(DisplayKey, EverySpellingOfOneDisplayGivesOneName) {
    using quelvar::DisplayKey;
    const std::string display77 = DisplayKey(":77", "", "");
    for (const char* same : {":77.0", "unix:77", "unix:77.1", "unix/:77", "unix/unix:77"})
        EXPECT_EQ(DisplayKey(same, "", ""), display77) << same;
    for (const char* other : {":7", ":770", "host:77", "localhost:78"})
        EXPECT_NE(DisplayKey(other, "", ""), display77) << other;
    EXPECT_NE(DisplayKey("", "wayland-0", ""), DisplayKey("", "wayland-1", ""));
    // A display named by a long path gets a name short enough for a socket address.
    const std::string longName = "/run/user/1000/" + std::string(200, 'w');
    const std::string key = DisplayKey("", longName, "");
    EXPECT_LE(key.size(), 40U);
    EXPECT_EQ(key, DisplayKey("", longName, ""));
    EXPECT_NE(key, DisplayKey("", longName + "x", ""));
}

// A start as an older copy makes it (the first line only, without ending its sending) is
// answered and shown; the request of a newer start, with its startup line, is answered by
// the first line, which is all an older copy reads.
TEST_F(OneCopy, AStartOfAnOlderCopyIsServedAndTheStartupLineComesAfterTheAnswer) {
    auto running = Running({.silentMs = 1500, .mostClients = 8});
    RawClient older;
    ASSERT_TRUE(older.Connect(address));
    older.Send("show older-token\n");
    ASSERT_TRUE(WaitUntil([&] {
        older.Poll();
        return older.received == std::string(quelvar::kShowAnswer);
    }));
    RawClient newer;
    ASSERT_TRUE(newer.Connect(address));
    newer.Send("show\n");
    ASSERT_TRUE(WaitUntil([&] {
        newer.Poll();
        return newer.received == std::string(quelvar::kShowAnswer);
    }));
    newer.Send("startup late-id_TIME7\n");
    ASSERT_TRUE(WaitUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests, (std::vector<QString>{"", "older-token"}));
    EXPECT_EQ(startupIds, (std::vector<QString>{"late-id_TIME7", ""}));
}

TEST(StartupTime, TheLaunchTimeIsTheNumberAfterTheLastTimeMark) {
    const std::map<std::string, std::optional<std::uint32_t>> cases = {
        {"gtk-launch-12-host-quelvar-0_TIME4711", 4711},
        {"gnome-shell-3-h-quelvar-1_TIME4294967295", 4294967295U},
        {"a_TIME1_TIME22", 22},
        {"host;1651757428;565417;1234_TIME0", 0},
        {"no-time", std::nullopt},
        {"x_TIME", std::nullopt},
        {"x_TIME12a", std::nullopt},
        {"x_TIME-3", std::nullopt},
        {"x_TIME4294967296", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, time] : cases)
        EXPECT_EQ(quelvar::StartupTime(id), time) << id;
}

// ---- The hand-over shows the window ----

TEST(BringToFront, AWindowNoScreenShowsComesBackAndOneOnScreenStays) {
    QWidget window;
    window.resize(358, 125);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    window.move(screen.right() - 100, screen.bottom() - 50); // partly shown: stays
    const QPoint partly = window.pos();
    quelvar::BringToFront(window);
    EXPECT_EQ(window.pos(), partly);

    // Only a sliver shown, as a window manager may leave a window placed off the screen.
    window.move(screen.right() - 20, screen.bottom() - 10);
    quelvar::BringToFront(window);
    EXPECT_TRUE(screen.contains(window.frameGeometry()));

    window.move(screen.right() + 2000, screen.bottom() + 2000);
    window.showMinimized();
    quelvar::BringToFront(window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    window.move(-5000, -3000);
    quelvar::BringToFront(window);
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
}

} // namespace
