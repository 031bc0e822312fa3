// A file written bit by bit through the atomic writer: nothing under the target's name until
// the commit, a header replaced at the end, and a writer given up or refused leaving the old
// file and no temporary one.
#include "machine/temp_folder.h"
#include "platform/atomic_file.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const std::vector<uint8_t> newBytes = {1, 2, 3, 4};

bool Write(const std::string& path, std::string& reason) {
    return WriteFileAtomically(path, newBytes, reason);
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

bool Has(const TempFolder& folder, const std::string& name) {
    const std::vector<std::string> names = folder.Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

// Saves killed half-way leave hidden temporaries of our naming beside the file. Saving to the
// same name removes those of processes that no longer run, and touches nothing else.
TEST(AtomicFileTest, SavingRemovesTheStaleTemporariesOfTheSameName) {
    TempFolder folder;
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getppid());
    const std::string ours = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } entries[] = {
        {".game.z80.tmp-" + ended + "-0", true},
        {".game.z80.tmp-" + ended + "-17", true},
        {".game.z80.tmp-" + ours + "-1", true},
        {".game.z80.tmp-" + running + "-0", false}, // another program may be saving
        {".game.z80.tmp-" + ended + "-x", false},
        {".game.z80.tmp-" + ended, false},
        {".game.z80.tmp-notes", false},
        {".other.z80.tmp-" + ended + "-0", false},
        {"game.z80.tmp-" + ended + "-0", false},
    };
    for (const auto& entry : entries)
        folder.Write(entry.name, {9});
    std::filesystem::create_directory(folder.File(".game.z80.tmp-" + ended + "-3"));

    std::string reason;
    ASSERT_TRUE(Write(folder.File("game.z80"), reason)) << reason;
    EXPECT_EQ(folder.Read("game.z80"), newBytes);
    for (const auto& entry : entries)
        EXPECT_EQ(Has(folder, entry.name), !entry.removed) << entry.name;
    EXPECT_TRUE(Has(folder, ".game.z80.tmp-" + ended + "-3")) << "a folder is not ours";
}

// A file set read-only is refused with a reason and kept, whoever runs the program (root may
// write anything, but the user marked the file), directly or through a link.
TEST(AtomicFileTest, AReadOnlyTargetIsRefusedAndKept) {
    TempFolder folder;
    folder.Write("kept.z80", {7, 7});
    chmod(folder.File("kept.z80").c_str(), 0444);
    std::filesystem::create_symlink(folder.File("kept.z80"), folder.File("link.z80"));
    for (const char* name : {"kept.z80", "link.z80"}) {
        std::string reason;
        EXPECT_FALSE(Write(folder.File(name), reason)) << name;
        EXPECT_EQ(reason, "The file is read-only") << name;
        EXPECT_EQ(folder.Read("kept.z80"), (std::vector<uint8_t>{7, 7})) << name;
    }
    EXPECT_EQ(folder.Names().size(), 2u) << "no temporary left";

    // Someone else's file in a folder we may write to: replacing it would pass the folder's
    // permission, but the file says no. (Only root can make such a file for another user.)
    if (geteuid() != 0) return;
    folder.Write("theirs.z80", {5});
    chmod(folder.File("theirs.z80").c_str(), 0644);
    ASSERT_TRUE(GiveToNobody(folder.path));
    EXPECT_EQ(RunUnprivileged([&]() -> std::string {
                  std::string reason;
                  if (Write(folder.File("theirs.z80"), reason)) return "replaced";
                  return reason == "The file is read-only" ? "" : "reason: " + reason;
              }),
              "");
    EXPECT_EQ(folder.Read("theirs.z80"), (std::vector<uint8_t>{5}));
}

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
