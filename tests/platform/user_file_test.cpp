/*
 * Reads regular files, links and things that are not files through ReadUserFile, and checks the
 * bytes, the exact wording of a refusal and that nothing blocks. The tests go through the
 * fixture's Read, which puts a leftover byte into the result first, so an empty file or a refusal
 * must visibly clear it. An alarm runs during each test, because a blocked open would otherwise
 * hang the whole run.
 */
#include "machine/temp_folder.h"
#include "platform/user_file.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
class UserFileTest : public ::testing::Test {
  protected:
    // Opening a FIFO or a device the ordinary way waits for ever; end the test instead.
    void SetUp() override { alarm(20); }
    // Cancels the pending alarm, whose signal would otherwise end the process during a later test.
    void TearDown() override { alarm(0); }

    bool Read(const std::string& path, size_t largest) {
        // The 9 stands for data of an earlier read; it must not survive an empty file or a
        // refusal.
        bytes = {9};
        return ReadUserFile(path, largest, bytes, reason);
    }

    TempFolder folder;
    std::vector<uint8_t> bytes;
    std::string reason;
};
} // namespace

TEST_F(UserFileTest, ReadsARegularFileUpToTheLargestValidSize) {
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and are refused below with 999.
    folder.Write("exact.sna", std::vector<uint8_t>(1000, 0x42));
    ASSERT_TRUE(Read(folder.File("exact.sna"), 1000)) << reason;
    EXPECT_EQ(bytes, std::vector<uint8_t>(1000, 0x42));
    folder.Write("empty.sna", {});
    ASSERT_TRUE(Read(folder.File("empty.sna"), 1000)) << reason;
    EXPECT_TRUE(bytes.empty());
    // Larger than a read's chunk, through a symbolic link.
    folder.Write("large.z80", std::vector<uint8_t>(200000, 0x17));
    symlink(folder.File("large.z80").c_str(), folder.File("link.z80").c_str());
    ASSERT_TRUE(Read(folder.File("link.z80"), 200000)) << reason;
    EXPECT_EQ(bytes.size(), 200000u);

    EXPECT_FALSE(Read(folder.File("exact.sna"), 999));
    EXPECT_EQ(reason, "it is 1000 bytes long, more than such a file can be (at most 999 bytes)");
    EXPECT_TRUE(bytes.empty());
}

TEST_F(UserFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
    ASSERT_EQ(mkfifo(folder.File("pipe.sna").c_str(), 0600), 0);
    mkdir(folder.File("folder.rom").c_str(), 0700);
    // Binding alone creates the socket's name in the folder, so the test needs neither listen nor
    // a peer.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.File("socket.z80");
    // copy adds no terminating zero; the zeroed address and the byte held back at the end provide
    // it.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reading this device never reaches an end, and its link looks like an ordinary snapshot name,
    // so the refusal must rest on what the link leads to.
    symlink("/dev/zero", folder.File("zero.sna").c_str());

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder.File("pipe.sna"), "it is a pipe (FIFO), not a file"},
        {folder.File("folder.rom"), "it is a folder, not a file"},
        {socketPath, "it is a socket, not a file"},
        {"/dev/null", "it is a device, not a file"},
        {folder.File("zero.sna"), "it is a device, not a file"},
        {"/dev/tty", "it is a device, not a file"},
        {folder.File("missing.sna"), "it could not be opened (No such file or directory)"},
    };
    for (const auto& c : cases) {
        // A terminal may not be there to open; what matters is that nothing waits.
        if (c.path == "/dev/tty" && access("/dev/tty", R_OK) != 0) continue;
        EXPECT_FALSE(Read(c.path, 65536)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_TRUE(bytes.empty());
    }
    close(listener);
}

TEST_F(UserFileTest, UnreadableFileGivesTheSystemsReason) {
    folder.Write("locked.sna", {1, 2, 3});
    // The folder and the file change owner before the mode is cleared, so the refusal below comes
    // from the mode and not from a foreign folder.
    ASSERT_TRUE(GiveToNobody(folder.path) && GiveToNobody(folder.File("locked.sna")));
    chmod(folder.File("locked.sna").c_str(), 0);
    // Root may read a file of mode 0, so the read has to run without privileges. The lambda
    // returns what happened as text, which a failed comparison then prints.
    EXPECT_EQ(RunUnprivileged([&]() -> std::string {
                  if (Read(folder.File("locked.sna"), 100)) return "read";
                  return reason == "it could not be opened (Permission denied)"
                             ? ""
                             : "reason: " + reason;
              }),
              "");
}
