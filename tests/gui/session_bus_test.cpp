// Which announced bus addresses are taken for the user's own: only a Unix socket at a path,
// the user's, reached without links through folders nobody else can change.
#include "desktop/session_bus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelvar {
namespace {

namespace fs = std::filesystem;

// A listening Unix socket at `path`, as a bus daemon leaves one.
void MakeSocket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    ASSERT_LT(text.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, text.data(), text.size());
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

class OwnBusAddress : public ::testing::Test {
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
    // A folder below the temporary one with this mode and a socket "bus" in it.
    fs::path Folder(const std::string& name, fs::perms mode) {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        MakeSocket(folder / "bus");
        fs::permissions(folder, mode);
        return folder;
    }
    fs::path root_;
};

TEST_F(OwnBusAddress, OnlyTheUsersOwnSocketAtAPath) {
    const fs::path own = Folder("own", fs::perms::owner_all);
    const std::string bus = (own / "bus").string();
    fs::create_symlink(own / "bus", root_ / "link");
    fs::create_directory_symlink(own, root_ / "linked-folder");
    fs::create_directories(own / "sub");
    { std::ofstream(own / "file") << "x"; }
    const fs::path sticky = Folder("sticky", fs::perms::all | fs::perms::sticky_bit);
    const fs::path shared = Folder("shared", fs::perms::owner_all | fs::perms::group_all);
    const fs::path open = Folder("open", fs::perms::all);
    fs::create_directories(root_ / "a b");
    MakeSocket(root_ / "a b" / "bus");
    const struct {
        std::string address;
        bool own;
    } cases[] = {
        {"unix:path=" + bus, true},
        {"unix:path=" + bus + ",guid=6d6e94909e190e0fd7154fa86b229e8f", true},
        {"unix:path=" + (sticky / "bus").string(), true},
        {"unix:path=" + root_.string() + "/a%20b/bus", true},
        // Not one Unix socket at a path.
        {"", false},
        {"unix:abstract=" + bus, false},
        {"tcp:host=localhost,port=4711", false},
        {"unix:path=" + bus + ";unix:path=" + bus, false},
        {"unix:path=" + bus + ",abstract=other", false},
        {"unix:guid=6d6e94909e190e0fd7154fa86b229e8f", false},
        {"unix:path=bus", false},
        {"unix:path=" + bus + "%00x", false},
        // No socket there, or not reached straight.
        {"unix:path=" + (own / "file").string(), false},
        {"unix:path=" + (own / "missing").string(), false},
        {"unix:path=" + (root_ / "link").string(), false},
        {"unix:path=" + (root_ / "linked-folder" / "bus").string(), false},
        {"unix:path=" + (own / "sub" / ".." / "bus").string(), false},
        {"unix:path=" + (own / "." / "bus").string(), false},
        // In a folder others can change.
        {"unix:path=" + (shared / "bus").string(), false},
        {"unix:path=" + (open / "bus").string(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOwnBusAddress(c.address), c.own) << c.address;
}

TEST_F(OwnBusAddress, NotAnotherUsersSocketOrFolder) {
    if (getuid() != 0)
        GTEST_SKIP() << "making another user's files needs root";
    const uid_t nobody = 65534;
    const fs::path theirSocket = Folder("their-socket", fs::perms::owner_all);
    ASSERT_EQ(chown((theirSocket / "bus").c_str(), nobody, nobody), 0);
    const fs::path theirFolder = Folder("their-folder", fs::perms::owner_all |
                                                            fs::perms::group_read |
                                                            fs::perms::group_exec |
                                                            fs::perms::others_read |
                                                            fs::perms::others_exec);
    ASSERT_EQ(chown(theirFolder.c_str(), nobody, nobody), 0);
    EXPECT_FALSE(IsOwnBusAddress("unix:path=" + (theirSocket / "bus").string()));
    EXPECT_FALSE(IsOwnBusAddress("unix:path=" + (theirFolder / "bus").string()));
}

} // namespace
} // namespace quelvar
