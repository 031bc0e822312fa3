/*
 * Checks what happens when snapshots cannot be read or written: a refused load must leave the
 * whole machine as it was, and a failed save must leave the old file and no stray ones. Load tests
 * capture a MachineState before and after the call and compare the two; save tests compare file
 * contents and folder listings. In both cases the user gets a single message with a warning icon.
 * The last test feeds damaged and random bytes to both byte loaders and holds each refusal to the
 * same rule.
 */
#include "machine/keyboard.h"
#include "snapshot_fixture.h"
#include "z80_file_builder.h"

#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "snapshots/z80.h"
#include "snapshots/z80_blocks.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"
#include "support/unprivileged.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Bytes = std::vector<uint8_t>;
using Loader = bool (*)(const std::string&);
using BytesLoader = bool (*)(std::span<const uint8_t>, const std::string&);

// Refusals are checked against a machine whose state is far from the defaults, so a loader that
// resets or half-applies anything is caught by the comparison.
class SnapshotFailureTest : public SnapshotTest {
  protected:
    // A 128 with locked paging, AY state and a key held: plenty for a refused load to spoil.
    void PrepareMachine(uint32_t seed) {
        SelectModel(Model(1));
        ScrambleMachine(seed);
        // Comes after ScrambleMachine, whose own write to this port a lock would block. 0x3C sets
        // the lock bit, ROM 1, the second screen and bank 4.
        PortOut(0x7FFD, 0x3C);
        keyboard.rows[3] = 0xFE;
        TestPlatform().caption = "Mirelt - before.sna";
        Messages().clear();
    }

    // The loader refuses, names the file and the reason in one box, and changes nothing.
    void ExpectRefused(const std::function<bool()>& load, const std::string& path,
                       const std::string& reason) {
        MachineState before = MachineState::Capture();
        EXPECT_FALSE(load());
        MachineState after = MachineState::Capture();
        EXPECT_TRUE(before == after);
        // The plain comparison covers everything but prints nothing useful; this call names the
        // register set, bank or paging that differs. It does not look at the keys, the caption or
        // the ROM banks, so a failure there shows only in the check above.
        if (!(before == after)) ExpectSameState(before, after);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].icon, MessageIcon::Exclamation);
        EXPECT_NE(Messages()[0].text.find("'" + path + "'"), std::string::npos)
            << Messages()[0].text;
        EXPECT_NE(Messages()[0].text.find(reason), std::string::npos) << Messages()[0].text;
        // Empties the list so that the next refusal can again expect exactly one message.
        Messages().clear();
    }

    std::vector<std::string> FolderEntries(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename());
        // A directory iterator promises no order, so listings taken at different times are
        // comparable only once sorted.
        std::sort(names.begin(), names.end());
        return names;
    }
};

Bytes Filled(size_t size, uint8_t value = 0x5A) {
    return Bytes(size, value);
}
} // namespace

TEST_F(SnapshotFailureTest, RefusedFilesChangeNothingAndSaySo) {
    // 131103 bytes are complete for a bank that is not stored twice, but with bank 5 paged the
    // layout needs six further banks, 147487 bytes, so this file counts as cut short.
    Bytes sixBanksPaged(sna128Size, 0);
    sixBanksPaged[49181] = 0x05;
    Bytes v3Short = Z80FileBuilder().Additional(54, 0x8000, 4).bytes;
    // The header proper takes 30 + 2 + 54 = 86 bytes, so the cut at 60 falls inside the additional
    // part.
    v3Short.resize(60);
    Z80FileBuilder blockPastEnd;
    blockPastEnd.Additional(23, 0x8000, 7).RawBlock(8, 1).Block(5, Bytes(100, 7));
    // Takes away half of the 100 data bytes of the second block, whose header still claims all of
    // them.
    blockPastEnd.bytes.resize(blockPastEnd.bytes.size() - 50);
    Z80FileBuilder rawShort;
    rawShort.Additional(23, 0x8000, 0).RawBlock(8, 1);
    rawShort.bytes.pop_back();
    Z80FileBuilder strayBytes;
    // One byte remains where a three-byte block header would start.
    strayBytes.Additional(23, 0x8000, 0).RawBlock(8, 1).bytes.push_back(3);
    Z80FileBuilder v1Short(0x8000);
    // One byte less than the 30-byte header and 49152 bytes of uncompressed RAM.
    v1Short.bytes.resize(30 + 49151, 0);

    struct Case {
        const char* name;
        Bytes file;
        Loader loader;
        const char* reason;
    };
    // The larger odd sizes are filled with 0, which makes the port byte page bank 0 and so calls
    // for 131103 bytes; 140000 and 200000 then exceed that without being the six-bank size either.
    const Case cases[] = {
        {"empty.sna", {}, LoadSNA, "truncated"},
        {"short.sna", Filled(sna48Size - 1), LoadSNA, "truncated"},
        {"cut128.sna", Filled(100000), LoadSNA, "truncated"},
        {"paged5.sna", sixBanksPaged, LoadSNA, "truncated"},
        {"odd.sna", Filled(140000, 0), LoadSNA, "140000 bytes long, a size no SNA layout has"},
        {"long.sna", Filled(200000, 0), LoadSNA, "a size no SNA layout has"},
        {"empty.z80", {}, LoadZ80, "truncated"},
        {"header.z80", Filled(29), LoadZ80, "truncated"},
        {"v1.z80", v1Short.bytes, LoadZ80, "truncated"},
        {"v3.z80", v3Short, LoadZ80, "truncated"},
        {"block.z80", blockPastEnd.bytes, LoadZ80, "memory block 2 (page 5) runs past the end"},
        {"raw.z80", rawShort.bytes, LoadZ80, "memory block 1 (page 8) runs past the end"},
        {"stray.z80", strayBytes.bytes, LoadZ80, "the header of memory block 2 is cut short"},
    };
    // Once is enough for the whole test, as each refusal has to hand the machine on unchanged to
    // the next.
    PrepareMachine(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.file);
        ExpectRefused([&] { return c.loader(Path(c.name)); }, Path(c.name), c.reason);
    }
    for (Loader loader : {LoadSNA, LoadZ80}) {
        ExpectRefused([&] { return loader(Path("missing.sna")); }, Path("missing.sna"),
                      "could not be opened (No such file or directory)");
        ExpectRefused([&] { return loader(folder); }, folder, "it is a folder, not a file");
        // Reading this device never reaches an end, so the loader has to refuse it by its kind
        // instead of by its length.
        ExpectRefused([&] { return loader("/dev/zero"); }, "/dev/zero", "a device, not a file");
    }
    WriteFile(Path("huge.z80"), {});
    // Growing the file this way leaves a hole on most file systems, so 17 MiB are claimed without
    // being written.
    std::filesystem::resize_file(Path("huge.z80"), 17 * 1024 * 1024);
    ExpectRefused([&] { return LoadZ80(Path("huge.z80")); }, Path("huge.z80"),
                  "more than such a file can be (at most 16777216 bytes)");
}

TEST_F(SnapshotFailureTest, SaveIntoMissingFolderIsReported) {
    // The savers have the same signature as the loaders, so the one pointer type serves both.
    for (Loader saver : {SaveSNA, SaveZ80}) {
        std::string path = Path("missing/a.snap");
        EXPECT_FALSE(saver(path));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].text, "The snapshot file '" + path +
                                          "' could not be saved: No such file or directory. Any "
                                          "file already there was left as it was.");
        EXPECT_EQ(Messages()[0].icon, MessageIcon::Exclamation);
        Messages().clear();
    }
}

TEST_F(SnapshotFailureTest, SaveWithoutPermissionKeepsTheOldFile) {
    std::filesystem::create_directory(Path("locked"));
    WriteFile(Path("locked/a.z80"), {1, 2, 3});
    // The temporary folder is open to its owner alone, so the unprivileged user must own it to
    // reach the file. Root would ignore the permission bits, which is why the save runs under that
    // user.
    ASSERT_TRUE(GiveToNobody(folder) && GiveToNobody(Path("locked")) &&
                GiveToNobody(Path("locked/a.z80")));
    // Without write permission on the folder no file can be created or replaced in it, though the
    // old one belongs to the same user.
    chmod(Path("locked").c_str(), 0555);
    EXPECT_EQ(RunUnprivileged([&]() -> std::string {
                  if (SaveZ80(Path("locked/a.z80"))) return "saved";
                  if (Messages().size() != 1)
                      return std::to_string(Messages().size()) + " messages";
                  if (Messages()[0].text.find("Permission denied") == std::string::npos)
                      return "message: " + Messages()[0].text;
                  return "";
              }),
              "");
    // Restored before the checks, so that TearDown can delete the folder's contents.
    chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(ReadFile(Path("locked/a.z80")), (Bytes{1, 2, 3}));
    EXPECT_EQ(FolderEntries(Path("locked")), std::vector<std::string>{"a.z80"});
}

// A write that fails half-way, as on a full disk, leaves the good file and no remains.
TEST_F(SnapshotFailureTest, FailedWriteLeavesTheGoodFileAndNoRemains) {
    WriteFile(Path("good.sna"), {9, 8, 7});
    std::vector<std::string> entries = FolderEntries(folder);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes lie well below the 49179 of a 48K snapshot, so the write starts and then hits the
    // limit.
    small.rlim_cur = 4096;
    // The signal's default action would end the process. When it is ignored, the write fails with
    // the "File too large" error checked below.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, because an assertion that left the test here would
    // keep the limit in force for the tests that follow.
    bool saved = SaveSNA(Path("good.sna"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Path("good.sna")), (Bytes{9, 8, 7}));
    EXPECT_EQ(FolderEntries(folder), entries);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find("'" + Path("good.sna") + "'"), std::string::npos);
    EXPECT_NE(Messages()[0].text.find("File too large"), std::string::npos);
}

TEST_F(SnapshotFailureTest, ReplacingKeepsPermissionsAndLinks) {
    WriteFile(Path("target.z80"), {1});
    chmod(Path("target.z80").c_str(), 0640);
    std::filesystem::create_symlink(Path("target.z80"), Path("link.z80"));
    std::vector<std::string> entries = FolderEntries(folder);
    ASSERT_TRUE(SaveZ80(Path("link.z80")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.z80")));
    // The target held one byte before, so its new size proves that the save went through the link
    // to it.
    EXPECT_GT(ReadFile(Path("target.z80")).size(), 55u);
    struct stat info;
    ASSERT_EQ(stat(Path("target.z80").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(folder), entries);
}

// Truncated, bit-flipped and random files: no loader crashes, and each refusal leaves the
// whole machine as it was.
TEST_F(SnapshotFailureTest, MalformedFilesNeverSpoilTheMachine) {
    std::vector<Bytes> bases;
    for (int model : {0, 1}) {
        SelectModel(Model(model));
        ScrambleMachine(50 + model);
        ASSERT_TRUE(SaveSNA(Path("base.sna")));
        ASSERT_TRUE(SaveZ80(Path("base.z80")));
        bases.push_back(ReadFile(Path("base.sna")));
        bases.push_back(ReadFile(Path("base.z80")));
    }
    Z80FileBuilder v1(0x8000);
    // Bit 5 of this byte marks the memory of a version 1 file as compressed; the four bytes
    // appended below are its end mark.
    v1.bytes[12] = 0x20;
    for (int bank : {5, 1, 2}) {
        Bytes items = CompressBank(bank);
        v1.bytes.insert(v1.bytes.end(), items.begin(), items.end());
    }
    v1.bytes.insert(v1.bytes.end(), {0x00, 0xED, 0xED, 0x00});
    bases.push_back(v1.bytes);
    Z80FileBuilder v3;
    v3.Additional(54, 0x8000, 4, 0x03).Block(8, CompressBank(3)).RawBlock(3, 0x12);
    bases.push_back(v3.bytes);

    // A fixed seed makes each run produce the same files, so a failing trial number can be
    // reproduced.
    std::mt19937 random(20261222);
    // Sizes at or next to those of real layouts, so that random contents often get past the length
    // checks and into the decoding.
    const size_t randomSizes[] = {
        0, 1, 30, 55, sna48Size, sna48Size + 1, 30 + 49152, sna128Size, sna128SixBanksSize};
    int refused = 0, accepted = 0;
    for (int trial = 0; trial < 240; ++trial) {
        // Gives six starting states over the 240 trials. Between them the machine keeps whatever
        // the accepted files loaded.
        if (trial % 40 == 0) {
            PrepareMachine(uint32_t(trial));
            SelectModel(Model(random() % 5));
        }
        Bytes file;
        switch (trial % 3) {
        case 0:
            file = bases[random() % bases.size()];
            // The remainder is below the old size, so at least one byte is lost and the file may
            // end up empty.
            file.resize(random() % file.size());
            break;
        case 1: {
            file = bases[random() % bases.size()];
            for (int flips = 1 + random() % 12; flips > 0; --flips) {
                // Half the flips land in the first 64 bytes, where the headers lie; the bases must
                // therefore be longer than that. Two flips may hit the same bit and cancel out.
                size_t at = random() % 2 ? random() % 64 : random() % file.size();
                file[at] ^= uint8_t(1 << random() % 8);
            }
            break;
        }
        default:
            file.resize(random() % 2 ? randomSizes[random() % std::size(randomSizes)]
                                     : random() % 150000);
            for (uint8_t& b : file)
                b = random() % 3 ? uint8_t(random()) : 0xED;
        }
        // Both loaders get each file whatever its format, which makes 480 loads.
        for (BytesLoader load : {LoadSNAFromBytes, LoadZ80FromBytes}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial);
            Messages().clear();
            MachineState before = MachineState::Capture();
            if (load(file, "fuzz")) {
                ++accepted;
                continue;
            }
            ++refused;
            ASSERT_TRUE(before == MachineState::Capture());
            ASSERT_EQ(Messages().size(), 1u);
            ASSERT_EQ(Messages()[0].icon, MessageIcon::Exclamation);
        }
    }
    // Guards the test itself: if nearly all files were refused, or nearly all accepted, one side
    // would go almost unexercised.
    EXPECT_GT(refused, 100);
    EXPECT_GT(accepted, 20);
}
