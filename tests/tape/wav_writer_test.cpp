// A tape saved as a WAV recording: its signal as a square wave at 44 100 Hz, 8-bit mono, which
// reads back to the same blocks where they are the ROM's and to the same pulses elsewhere.
#include "tape_builder.h"
#include "tape_signal.h"

#include "machine/temp_folder.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(WavWriterTest, SavedRecordingReadsBackToTheTape) {
    TempFolder folder;
    const Bytes header = RomHeader(3, "code", 4, 0x8000, 32768),
                data = RomBlock(0xFF, {1, 2, 3, 4});
    TurboTimings turbo{1000, 300, 400, 600, 1200, 500, 8, 500};
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(Cat({TzxHeader(), TzxStandard(header), TzxStandard(data),
                                   TzxTurbo({0x12, 0x34, 0x56}, turbo)}),
                              true, blocks, reason))
        << reason;
    const std::vector<Hold> turboSignal = PlayedSignal({blocks[2]});
    uint64_t length = 0;
    for (const Hold& hold : PlayedSignal(blocks))
        length += hold.tstates;
    InsertTape(blocks, "kinds.tzx");
    ASSERT_TRUE(SaveTapeFile(folder.File("kinds.wav")));
    EXPECT_EQ(tape.name, "kinds.wav");

    const Bytes file = folder.Read("kinds.wav");
    ASSERT_GT(file.size(), 44u);
    const Bytes format(file.begin() + 20, file.begin() + 36);
    EXPECT_EQ(format, (Bytes{1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x44, 0xAC, 0, 0, 1, 0, 8, 0}))
        << "PCM, mono, 44100 Hz, 8 bits";
    const uint32_t size = file[40] | file[41] << 8 | file[42] << 16 | uint32_t(file[43]) << 24;
    EXPECT_EQ(size, file.size() - 44);
    EXPECT_NEAR(double(size), double(length) * 44100 / 3500000, 1);
    for (size_t i = 44; i < file.size(); ++i)
        ASSERT_TRUE(file[i] == 0x20 || file[i] == 0xE0) << "a square wave";

    ASSERT_TRUE(OpenTapeFile(folder.File("kinds.wav")));
    ASSERT_EQ(TapeBlocks().size(), 4u);
    std::vector<TapeBlock> standard(TapeBlocks().begin(), TapeBlocks().begin() + 2);
    Bytes tap;
    EXPECT_TRUE(TapImage(standard, tap, reason)) << "what a TAP file holds";
    EXPECT_EQ(Bytes(TapeBlocks()[0].Data().begin(), TapeBlocks()[0].Data().end()), header);
    EXPECT_EQ(Bytes(TapeBlocks()[1].Data().begin(), TapeBlocks()[1].Data().end()), data);
    EXPECT_EQ(TapeBlocks()[0].pauseMs, 1000u);
    // The turbo block as recorded, to its pulses within a sample; its first pilot pulse, of
    // the level of the pause before it, went into that pause.
    ASSERT_EQ(TapeBlocks()[3].id, 0x18);
    const std::vector<Hold> read = PlayedSignal({TapeBlocks()[2], TapeBlocks()[3]});
    ASSERT_EQ(read.size() + 1, turboSignal.size());
    for (size_t i = 0; i + 1 < read.size(); ++i) {
        EXPECT_EQ(read[i].level, turboSignal[i + 1].level) << i;
        EXPECT_NEAR(double(read[i].tstates), double(turboSignal[i + 1].tstates),
                    3500000 / 44100 + 10)
            << i;
    }
    EXPECT_TRUE(TestPlatform().messages.empty());
    EjectTape();
}

} // namespace
