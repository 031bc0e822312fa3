// A file written bit by bit through the atomic writer: nothing under the target's name until
// the commit, a header replaced at the end, and a writer given up or refused leaving the old
// file and no temporary one.
#include "machine/temp_folder.h"
#include "platform/atomic_file.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
std::vector<uint8_t> Bytes(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}
} // namespace

TEST(AtomicFileWriterTest, ReplacesTheTargetOnlyWhenCommitted) {
    TempFolder folder;
    folder.Write("take.wav", Bytes(10, 0xEE));
    std::string reason;
    {
        AtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.File("take.wav"), reason)) << reason;
        // Small writes gathered and one larger than the buffer, then the first bytes replaced.
        file.Write(Bytes(4, 0));
        for (int i = 0; i < 1000; ++i)
            file.Write(Bytes(100, uint8_t(i)));
        file.Write(Bytes(200000, 0x55));
        EXPECT_TRUE(file.WriteAt(0, Bytes(4, 0xAB)));
        EXPECT_EQ(file.Size(), 4u + 100000u + 200000u);
        EXPECT_EQ(folder.Read("take.wav"), Bytes(10, 0xEE)) << "replaced before the commit";
        ASSERT_TRUE(file.Commit(reason)) << reason;
    }
    const std::vector<uint8_t> written = folder.Read("take.wav");
    ASSERT_EQ(written.size(), 300004u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), Bytes(4, 0xAB));
    EXPECT_EQ(written[4 + 999 * 100], 999 % 256);
    EXPECT_EQ(written.back(), 0x55);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.wav"});

    // Given up half way: the committed file stays, nothing else is left.
    {
        AtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.File("take.wav"), reason));
        file.Write(Bytes(70000, 1));
    }
    EXPECT_EQ(folder.Read("take.wav").size(), 300004u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"take.wav"});
}

TEST(AtomicFileWriterTest, AFolderThatTakesNoFileIsRefusedAtOnce) {
    TempFolder folder;
    ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
    ASSERT_TRUE(GiveToNobody(folder.path));
    EXPECT_EQ(RunUnprivileged([&]() -> std::string {
                  AtomicFileWriter file;
                  std::string reason;
                  if (file.Open(folder.File("take.gif"), reason)) return "opened";
                  return reason == "Permission denied" ? "" : "reason: " + reason;
              }),
              "");
    EXPECT_TRUE(folder.Names().empty());
    chmod(folder.path.c_str(), 0755);
}
