// A tape of a BASIC program and a CODE block, opened into a freshly started 48K machine on the
// free ROM: the deck resets the machine, types LOAD "", and the ROM loads both blocks.
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"
#include "tape_builder.h"

#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame.h"
#include "spectrum/pacing.h"
#include "support/free_rom.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// 10 LOAD ""CODE : the tokens LOAD, "", CODE.
const Bytes basicProgram = {0x00, 0x0A, 0x05, 0x00, 0xEF, 0x22, 0x22, 0xAF, 0x0D};

class AutoLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        std::filesystem::copy_file(freeROM, folder.File("spectrum.rom"));
        RecordingPlatform& platform = TestPlatform();
        platform.programFolder = folder.path;
        platform.onProcessEvents = [this] {
            if (++framesRun >= framesWanted) machineStopRequested = true;
        };
        ResetMachineState();
        BuildParityTable();
        ResetMachine();
        EjectTape();
        StartPacing(platform.Microseconds() + 20000);
    }
    void TearDown() override {
        EjectTape();
        TestPlatform().onProcessEvents = nullptr;
    }

    void RunFrames(int frames) {
        framesRun = 0;
        framesWanted = frames;
        RunMachine();
        machineStopRequested = false;
    }

    TempFolder folder;
    int framesRun = 0, framesWanted = 0;
};

TEST_F(AutoLoadTest, OpenedTapeLoadsAndRunsItsProgram) {
    Bytes code;
    for (int i = 0; i < 256; ++i)
        code.push_back(uint8_t(i * 7 + 3));
    folder.Write(
        "game.tap",
        Cat({TapBlock(RomHeader(0, "game", 9, 10, 9)), TapBlock(RomBlock(0xFF, basicProgram)),
             TapBlock(RomHeader(3, "data", 256, 0x8000, 32768)), TapBlock(RomBlock(0xFF, code))}));
    RunFrames(50); // whatever the machine was doing
    ASSERT_TRUE(OpenTapeFile(folder.File("game.tap")));
    EXPECT_EQ(TestPlatform().statusText, "ZX Spectrum 48K    Tape: block 1 of 4, stopped");
    StartTapeAutoLoad();
    RunFrames(400);
    EXPECT_FALSE(TapeAutoLoading());
    Bytes loaded(memory.banks[1], memory.banks[1] + 256); // 0x8000
    EXPECT_EQ(loaded, code);
    EXPECT_EQ(TapeStatusText(), "Tape: at the end, 4 blocks") << "every block was read";
    EXPECT_TRUE(TestPlatform().messages.empty());
}

TEST_F(AutoLoadTest, RefusedTapeLeavesTheDeckAsItWas) {
    folder.Write("good.tap", TapBlock(RomHeader(0, "game", 9, 10, 9)));
    folder.Write("bad.tzx", Cat({TzxHeader(), TzxTone(0, 3)}));
    ASSERT_TRUE(OpenTapeFile(folder.File("good.tap")));
    EXPECT_FALSE(OpenTapeFile(folder.File("bad.tzx")));
    EXPECT_FALSE(OpenTapeFile(folder.path)); // a folder
    ASSERT_EQ(TestPlatform().messages.size(), 2u);
    EXPECT_NE(TestPlatform().messages[0].text.find("Block 1 (Pure tone): its tone pulse length "
                                                   "is zero"),
              std::string::npos)
        << TestPlatform().messages[0].text;
    EXPECT_EQ(tape.name, "good.tap");
    EXPECT_EQ(TapeBlocks().size(), 1u);
}

// The tape goes to disk only when saved: as TAP with standard blocks only, otherwise as TZX;
// a refused save leaves the file there as it was.
TEST_F(AutoLoadTest, TapeIsSavedAsTapOrTzx) {
    const Bytes tap =
        Cat({TapBlock(RomHeader(3, "code", 1, 0x8000, 32768)), TapBlock(RomBlock(0xFF, {9}))});
    folder.Write("in.tap", tap);
    ASSERT_TRUE(OpenTapeFile(folder.File("in.tap")));
    AppendTapeBlock(MakeStandardBlock(RomBlock(0xFF, {7}), 1000));
    EXPECT_TRUE(tape.changed);
    EXPECT_EQ(folder.Read("in.tap"), tap) << "the file is not changed without a save";
    ASSERT_TRUE(SaveTapeFile(folder.File("out.tap")));
    EXPECT_FALSE(tape.changed);
    EXPECT_EQ(folder.Read("out.tap"), Cat({tap, TapBlock(RomBlock(0xFF, {7}))}));

    std::vector<TapeBlock> blocks = TapeBlocks();
    blocks.insert(blocks.begin(), blocks[0]);
    blocks[0].id = 0x30; // a text block: no TAP can hold it
    InsertTape(std::move(blocks), "in.tap");
    EXPECT_FALSE(SaveTapeFile(folder.File("out.tap")));
    EXPECT_EQ(folder.Read("out.tap").size(), tap.size() + 5);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_NE(TestPlatform().messages[0].text.find("Save it as a TZX file"), std::string::npos);
    ASSERT_TRUE(SaveTapeFile(folder.File("out.tzx")));
    EXPECT_EQ(folder.Read("out.tzx"), TzxImage(TapeBlocks()));
}

} // namespace
