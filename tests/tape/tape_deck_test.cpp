#include "spectrum/tape_hooks.h"
#include "tape_builder.h"

#include "machine/machine_state.h"
#include "processor/execute.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/ports.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"
#include "tape/tape_reader.h"

#include <set>

#include <gtest/gtest.h>

namespace {

class TapeDeckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        EjectTape();
        frameClock.tstateFrameBase = 0;
        frameClock.tstateCounter = 0;
        unpacedRequests = 0;
        tape.fastLoading = true;
    }
    void TearDown() override {
        EjectTape();
        unpacedRequests = 0;
    }

    void Insert(std::initializer_list<Bytes> blocks) {
        Bytes image = TzxHeader();
        for (const Bytes& b : blocks)
            image.insert(image.end(), b.begin(), b.end());
        std::vector<TapeBlock> read;
        std::string reason;
        ASSERT_TRUE(ReadTapeImage(image, true, read, reason)) << reason;
        InsertTape(std::move(read), "test.tzx");
    }

    // Bit 6 of a keyboard read at the given machine T-state.
    static bool EarAt(int64_t tstate) {
        frameClock.tstateCounter = int32_t(tstate - frameClock.tstateFrameBase);
        return PortIn(0xFEFE) & 0x40;
    }

    // A frame end, after the given number of keyboard reads.
    static void Frame(int reads) {
        for (int i = 0; i < reads; ++i)
            PortIn(0x7FFE);
        frameClock.tstateCounter += 69888;
        TapeEndOfFrame();
    }
};

TEST_F(TapeDeckTest, EarBitIsTheLevelAtTheReadsTstate) {
    Insert({TzxTone(1000, 4), TzxPause(0), TzxTone(500, 2)});
    EXPECT_TRUE(EarAt(10)) << "a stopped tape leaves bit 6 as the port has it";
    frameClock.tstateFrameBase = 5000; // the tape runs on the machine's clock, whatever the frame
    frameClock.tstateCounter = 0;
    PlayTape();
    EXPECT_FALSE(EarAt(5000 + 999));
    EXPECT_TRUE(EarAt(5000 + 1000)) << "the level flips at the end of the first pulse";
    EXPECT_TRUE(EarAt(5000 + 1999));
    // The frame ends; the counter restarts below zero and the base takes up the difference.
    frameClock.tstateFrameBase += frameClock.tstateCounter + 69888;
    frameClock.tstateCounter = -69888;
    EXPECT_FALSE(EarAt(5000 + 2000));
    // Stopped by hand half-way through a pulse, the tape keeps its place.
    EXPECT_FALSE(EarAt(5000 + 2500));
    StopTape();
    frameClock.tstateCounter += 100000;
    PlayTape();
    const int64_t resumed = MachineTstates();
    EXPECT_FALSE(EarAt(resumed + 499));
    EXPECT_TRUE(EarAt(resumed + 500));
    EXPECT_EQ(TapeStatusText(), "Tape: block 1 of 3, playing");
    // The last pulse of the tone, then the stop block stops the motor, and the port reads as
    // with no tape.
    EXPECT_TRUE(EarAt(resumed + 1499));
    EXPECT_TRUE(tape.playing);
    EXPECT_FALSE(EarAt(resumed + 1500));
    EXPECT_FALSE(tape.playing);
    EXPECT_TRUE(EarAt(resumed + 1501));
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 3, stopped");

    // At a select block the tape stops and the strip sends the user to the browser.
    Insert({TzxTone(1000, 1), Bytes{0x28, 4, 0, 1, 1, 0, 0}, TzxTone(500, 2)});
    frameClock.tstateCounter = 0;
    PlayTape();
    EarAt(MachineTstates() + 1000);
    EXPECT_FALSE(tape.playing);
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 3, stopped at a choice (Tape Browser)");
}

// The playing tape is heard in the samples (a 500 Hz tone: the level changes every 3500
// T-states), and only while it plays with the loading noise on.
TEST_F(TapeDeckTest, LoadingNoiseIsHeardWhileTheTapePlays) {
    Insert({TzxTone(3500, 1000)});
    auto levels = [] {
        sampling.frameSampleCount = 0;
        sampling.sampleTstates = 0;
        for (int i = 0; i < 400; ++i) {
            frameClock.tstateCounter += 158;
            SoundTick<TapeHeard>(158);
        }
        return std::set<uint8_t>(sampling.frameSamples.begin(),
                                 sampling.frameSamples.begin() + sampling.frameSampleCount);
    };
    tape.loadingNoise = true;
    EXPECT_EQ(levels().size(), 1u) << "a stopped tape is silent";
    PlayTape();
    EXPECT_EQ(levels().size(), 2u);
    tape.loadingNoise = false;
    EXPECT_EQ(levels().size(), 1u);
    tape.loadingNoise = true;
}

TEST_F(TapeDeckTest, MotorFollowsTheProgramsPolling) {
    Insert({TzxTone(2168, 60000)});
    Frame(10);
    EXPECT_FALSE(tape.playing) << "a program reading the keyboard";
    Frame(500);
    EXPECT_TRUE(tape.playing) << "a loader polls the EAR bit";
    EXPECT_TRUE(unpacedRequests & unpacedByTapeLoading);
    EXPECT_EQ(TestPlatform().statusText.find("playing") != std::string::npos, true);
    for (int i = 0; i < 99; ++i)
        Frame(10);
    EXPECT_TRUE(tape.playing) << "a loader may go quiet for a second";
    Frame(10);
    EXPECT_FALSE(tape.playing) << "the program stopped reading";
    EXPECT_FALSE(unpacedRequests & unpacedByTapeLoading);
    // Stopped by hand, the tape stays stopped while the loader polls on.
    Frame(500);
    EXPECT_TRUE(tape.playing);
    StopTape();
    Frame(500);
    EXPECT_FALSE(tape.playing);

    // Any program polling as a loader does starts the tape before a block with a signal, a
    // standard block too: a game's own loader may read it. With only pauses and a stop block
    // ahead there is nothing to wait for.
    const Bytes standard = TzxStandard({0xFF, 1, 0xFE});
    Insert({TzxTone(100, 1), TzxPause(10), TzxPause(0), standard});
    MoveTapeTo(1);
    Frame(500);
    EXPECT_FALSE(tape.playing);
    MoveTapeTo(3);
    Frame(10);
    Frame(500);
    EXPECT_TRUE(tape.playing);
    Insert({TzxTone(2168, 60000)});

    // Played by hand, the tape plays on while nothing reads it, to its end.
    PlayTape();
    for (int i = 0; i < 200; ++i)
        Frame(0);
    EXPECT_TRUE(tape.playing);
    for (int i = 0; i < 2000 && tape.playing; ++i)
        Frame(0);
    EXPECT_FALSE(tape.playing);
    EXPECT_EQ(TapeStatusText(), "Tape: at the end, 1 block");
    PlayTape();
    EXPECT_FALSE(tape.playing) << "at its end the tape must be rewound first";
    RewindTape();
    PlayTape();
    EXPECT_TRUE(tape.playing);
}

// The strip says where the tape is, and that it is at its end once nothing but pauses and
// information blocks are left, whether played there or loaded there at once.
TEST_F(TapeDeckTest, StatusSaysWhenTheTapeIsAtItsEnd) {
    Insert({TzxTone(100, 1), TzxPause(0), TzxStandard({0xFF, 1, 0xFE}), TzxText(0x30, "end")});
    EXPECT_EQ(TapeStatusText(), "Tape: block 1 of 4, stopped");
    MoveTapeTo(2);
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 4, stopped");
    ASSERT_EQ(TapeSeekLoadableBlock(), 2);
    TapeSkipBlockData(); // as the loader trap leaves it: in the block's pause
    EXPECT_EQ(TapeStatusText(), "Tape: at the end, 4 blocks");
    EXPECT_TRUE(TestPlatform().statusText.ends_with("Tape: at the end, 4 blocks"));
    MoveTapeTo(0);
    PlayTape();
    EarAt(MachineTstates() + 100);
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 4, stopped") << "a stop block is no end";
}

// A tape that goes round without a signal stops as soon as it is played or sought, and the
// user is told once, at the frame's end; moving the tape lets it be told again.
TEST_F(TapeDeckTest, TapeGoingRoundStopsWithAMessage) {
    Insert({TzxTone(100, 1), TzxLevel(1), TzxText(0x21, "g"), TzxRelative(0x23, -2)});
    PlayTape();
    EarAt(MachineTstates() + 1000);
    EXPECT_FALSE(tape.playing);
    EXPECT_TRUE(TestPlatform().messages.empty()) << "not from inside the instruction";
    Frame(0);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_EQ(TestPlatform().messages[0].text,
              "The tape in the deck goes round its blocks from block 2 on without ever giving a "
              "signal, so it was stopped. The Tape Browser moves it to another block.");
    EXPECT_EQ(TapeSeekLoadableBlock(), -1) << "the loader trap finds nothing to load";
    Frame(500);
    Frame(500);
    EXPECT_FALSE(tape.playing) << "a polling loader does not start it again";
    EXPECT_EQ(TestPlatform().messages.size(), 1u);
    MoveTapeTo(1);
    PlayTape();
    EarAt(MachineTstates() + 1);
    Frame(0);
    EXPECT_FALSE(tape.playing);
    EXPECT_EQ(TestPlatform().messages.size(), 2u);
}

// What a program saves goes onto the tape up to the ceiling that keeps the tape one that can be
// written out and read again; past it the blocks are refused, the user is told once, and what
// was saved stays.
TEST_F(TapeDeckTest, SavedTapeHasACeiling) {
    const Bytes big(65535, 0x55);
    size_t taken = 0;
    while (AppendTapeBlock(MakeStandardBlock(big, 1000)))
        ++taken;
    const size_t fitting = (tapeLargestFileSize - 10) / (1 + 4 + big.size());
    EXPECT_EQ(taken, fitting);
    EXPECT_FALSE(AppendTapeBlock(MakeStandardBlock(big, 1000)));
    EXPECT_EQ(TapeBlocks().size(), fitting);
    EXPECT_TRUE(tape.changed);
    EXPECT_LE(TzxImage(TapeBlocks()).size(), tapeLargestFileSize);
    Frame(0);
    Frame(0);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_EQ(TestPlatform().messages[0].text,
              "The tape in the deck is full: a tape holds at most 65536 blocks and 32 MB. The "
              "program's further saves are not taken; the " +
                  std::to_string(fitting) +
                  " blocks on the tape are kept (File > Save Tape As writes them to a file).");

    // Small blocks meet the ceiling on blocks first.
    EjectTape();
    const Bytes small = {0xFF, 0x00, 0xFF};
    for (size_t i = 0; i < tapeLargestBlockCount; ++i)
        ASSERT_TRUE(AppendTapeBlock(MakeStandardBlock(small, 0)));
    EXPECT_FALSE(AppendTapeBlock(MakeStandardBlock(small, 0)));
    EXPECT_EQ(TapeBlocks().size(), tapeLargestBlockCount);
    std::vector<TapeBlock> again;
    std::string reason;
    EXPECT_TRUE(ReadTapeImage(TzxImage(TapeBlocks()), true, again, reason)) << reason;
}

} // namespace
