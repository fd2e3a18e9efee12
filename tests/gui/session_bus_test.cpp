// The look at the session bus before the toolkit connects: which buses count as answering
// within the patience, and that the look never outlives its check.
#include "desktop/environment_change.h"
#include "desktop/session_bus.h"
#include "os/local_socket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelvar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How a stand-in bus treats a connection.
enum class Bus { Answers, Silent, OneByteThenStalls, HangsUp };

// A listening Unix socket that treats each connection one way, until it ends.
class FakeBus {
public:
    FakeBus(const fs::path& path, Bus kind) : kind_(kind) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        std::memcpy(address.sun_path, text.data(),
                    std::min(text.size(), sizeof address.sun_path - 1));
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API
        EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 8), 0);
        // A silent bus takes the connection (the kernel does) and never reads it.
        if (kind_ != Bus::Silent)
            serve_ = std::thread([this] { Serve(); });
    }
    ~FakeBus() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        if (serve_.joinable())
            serve_.join();
        close(fd_);
        if (held_ >= 0)
            close(held_);
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

private:
    void Serve() {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0 || stop_)
            return;
        char hello[64];
        (void)!recv(client, hello, sizeof hello, 0);
        switch (kind_) {
        case Bus::Answers:
            (void)!send(client, "OK 6d6e94909e190e0fd7154fa86b229e8f\r\n", 37, MSG_NOSIGNAL);
            held_ = client;
            break;
        case Bus::OneByteThenStalls:
            (void)!send(client, "O", 1, MSG_NOSIGNAL);
            held_ = client;
            break;
        case Bus::HangsUp:
        case Bus::Silent:
            close(client);
            break;
        }
    }
    Bus kind_;
    int fd_ = -1;
    int held_ = -1;
    std::atomic<bool> stop_{false};
    std::thread serve_;
};

// Sets DBUS_SESSION_BUS_ADDRESS for one test (the tests run after the toolkit started, so
// they set it themselves), and takes it back.
class SessionBusAt {
public:
    explicit SessionBusAt(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            old_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SessionBusAt() {
        if (old_)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    SessionBusAt(const SessionBusAt&) = delete;
    SessionBusAt& operator=(const SessionBusAt&) = delete;

private:
    std::optional<std::string> old_;
};

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class SessionBusLook : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quelvar-bus-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
};

TEST_F(SessionBusLook, OnlyABusThatTakesTheConnectionAndDoesNotFinishItsAnswerHangs) {
    const struct {
        const char* name;
        std::optional<Bus> bus; // none: no socket at the address
        bool answers;
    } cases[] = {
        {"answers", Bus::Answers, true},
        {"hangs up", Bus::HangsUp, true},
        {"no socket", std::nullopt, true},
        {"silent", Bus::Silent, false},
        // The toolkit's bus library waits for the rest of the line as for a silent bus.
        {"one byte, then nothing", Bus::OneByteThenStalls, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path socketPath = root_ / ("bus-" + std::to_string(&c - cases));
        std::optional<FakeBus> bus;
        if (c.bus)
            bus.emplace(socketPath, *c.bus);
        const SessionBusAt address("unix:path=" + socketPath.string() + ",guid=0");
        const SessionBusCheck check(300ms);
        EXPECT_EQ(check.Answers(), c.answers);
    }
}

TEST_F(SessionBusLook, ALookAtAHangingBusEndsWithItsCheck) {
    const fs::path socketPath = root_ / "bus";
    const FakeBus bus(socketPath, Bus::Silent);
    const SessionBusAt address("unix:path=" + socketPath.string());
    const int before = ThreadCount();
    const auto started = std::chrono::steady_clock::now();
    {
        // Far longer than any start; the end of the check must not wait for it.
        const SessionBusCheck check(std::chrono::minutes(10));
        EXPECT_EQ(ThreadCount(), before + 1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(ThreadCount(), before);
}

// The toolkit runs in these tests: only the named exceptions may change the environment,
// and only on its main thread.
TEST(EnvironmentChange, AfterTheToolkitStartedOnlyTheNamedExceptionsChangeIt) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SetEnvironmentBeforeToolkit("QUELVAR_TEST", "1"), "after the toolkit started");
    EXPECT_DEATH(UnsetEnvironmentBeforeToolkit("HOME"), "after the toolkit started");
    EXPECT_DEATH(SetEnvironmentWhileToolkitRuns("HOME", "/tmp"), "while the toolkit runs");
    EXPECT_DEATH(
        std::thread([] { SetEnvironmentWhileToolkitRuns("XDG_ACTIVATION_TOKEN", "token"); }).join(),
        "while the toolkit runs");
    EXPECT_EQ(std::getenv("QUELVAR_TEST"), nullptr);
    SetEnvironmentWhileToolkitRuns("XDG_ACTIVATION_TOKEN", "token-1");
    ASSERT_NE(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
    EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "token-1");
    SetEnvironmentWhileToolkitRuns("XDG_ACTIVATION_TOKEN", std::nullopt);
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
}

// A listener at a path and one at an abstract name, each made by hand, are reached through
// the address LocalSocketAt gives; a name too long for an address gives none.
TEST(LocalSocket, ReachesAPathAndAnAbstractNameAndRefusesWhatDoesNotFit) {
    std::string folder = (fs::temp_directory_path() / "quelvar-socket-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/socket";
    const std::string abstract = std::string(1, '\0') + "quelvar-test-" + std::to_string(getpid());
    for (const std::string& name : {path, abstract}) {
        SCOPED_TRACE(name == path ? "a path" : "an abstract name");
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un bound{};
        bound.sun_family = AF_UNIX;
        std::memcpy(bound.sun_path, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&bound), length), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        const auto address = LocalSocketAt(name);
        ASSERT_TRUE(address.has_value());
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(client, address->Get(), address->length), 0) << std::strerror(errno);
        close(client);
        close(listener);
    }
    fs::remove_all(folder);
    EXPECT_TRUE(LocalSocketAt(std::string(kLongestSocketPath, 'a')).has_value());
    EXPECT_FALSE(LocalSocketAt(std::string(kLongestSocketPath + 1, 'a')).has_value());
    EXPECT_FALSE(LocalSocketAt(std::string(1, '\0') + std::string(kLongestSocketPath, 'a')));
}

} // namespace
} // namespace quelvar
