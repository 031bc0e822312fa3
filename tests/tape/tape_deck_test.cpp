#include "tape_builder.h"

#include "machine/machine_state.h"
#include "machine/ports.h"
#include "processor/execute.h"
#include "processor/frame.h"
#include "sound/wave_output.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"

#include <set>

#include <gtest/gtest.h>

namespace {

class TapeDeckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        EjectTape();
        tstateFrameBase = 0;
        tstateCounter = 0;
        unpacedRequests = 0;
        tapeFastLoading = true;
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
        tstateCounter = int32_t(tstate - tstateFrameBase);
        return PortIn(0xFEFE) & 0x40;
    }

    // A frame end, after the given number of keyboard reads.
    static void Frame(int reads) {
        for (int i = 0; i < reads; ++i)
            PortIn(0x7FFE);
        tstateCounter += 69888;
        TapeEndOfFrame();
    }
};

TEST_F(TapeDeckTest, EarBitIsTheLevelAtTheReadsTstate) {
    Insert({TzxTone(1000, 4), TzxPause(0), TzxTone(500, 2)});
    EXPECT_TRUE(EarAt(10)) << "a stopped tape leaves bit 6 as the port has it";
    tstateFrameBase = 5000; // the tape runs on the machine's clock, whatever the frame
    tstateCounter = 0;
    PlayTape();
    EXPECT_FALSE(EarAt(5000 + 999));
    EXPECT_TRUE(EarAt(5000 + 1000)) << "the level flips at the end of the first pulse";
    EXPECT_TRUE(EarAt(5000 + 1999));
    // The frame ends; the counter restarts below zero and the base takes up the difference.
    tstateFrameBase += tstateCounter + 69888;
    tstateCounter = -69888;
    EXPECT_FALSE(EarAt(5000 + 2000));
    // Stopped by hand half-way through a pulse, the tape keeps its place.
    EXPECT_FALSE(EarAt(5000 + 2500));
    StopTape();
    tstateCounter += 100000;
    PlayTape();
    const int64_t resumed = MachineTstates();
    EXPECT_FALSE(EarAt(resumed + 499));
    EXPECT_TRUE(EarAt(resumed + 500));
    EXPECT_EQ(TapeStatusText(), "Tape: block 1 of 3, playing");
    // The last pulse of the tone, then the stop block stops the motor, and the port reads as
    // with no tape.
    EXPECT_TRUE(EarAt(resumed + 1499));
    EXPECT_TRUE(tapePlaying);
    EXPECT_FALSE(EarAt(resumed + 1500));
    EXPECT_FALSE(tapePlaying);
    EXPECT_TRUE(EarAt(resumed + 1501));
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 3, stopped");

    // At a select block the tape stops and the strip sends the user to the browser.
    Insert({TzxTone(1000, 1), Bytes{0x28, 4, 0, 1, 1, 0, 0}, TzxTone(500, 2)});
    tstateCounter = 0;
    PlayTape();
    EarAt(MachineTstates() + 1000);
    EXPECT_FALSE(tapePlaying);
    EXPECT_EQ(TapeStatusText(), "Tape: block 3 of 3, stopped at a choice (Tape Browser)");
}

// The playing tape is heard in the samples (a 500 Hz tone: the level changes every 3500
// T-states), and only while it plays with the loading noise on.
TEST_F(TapeDeckTest, LoadingNoiseIsHeardWhileTheTapePlays) {
    Insert({TzxTone(3500, 1000)});
    auto levels = [] {
        frameSampleCount = 0;
        sampleTstates = 0;
        for (int i = 0; i < 400; ++i) {
            tstateCounter += 158;
            SoundTick(158);
        }
        return std::set<uint8_t>(frameSamples.begin(), frameSamples.begin() + frameSampleCount);
    };
    tapeLoadingNoise = true;
    EXPECT_EQ(levels().size(), 1u) << "a stopped tape is silent";
    PlayTape();
    EXPECT_EQ(levels().size(), 2u);
    tapeLoadingNoise = false;
    EXPECT_EQ(levels().size(), 1u);
    tapeLoadingNoise = true;
}

TEST_F(TapeDeckTest, MotorFollowsTheProgramsPolling) {
    Insert({TzxTone(2168, 60000)});
    Frame(10);
    EXPECT_FALSE(tapePlaying) << "a program reading the keyboard";
    Frame(500);
    EXPECT_TRUE(tapePlaying) << "a loader polls the EAR bit";
    EXPECT_TRUE(unpacedRequests & unpacedByTapeLoading);
    EXPECT_EQ(TestPlatform().statusText.find("playing") != std::string::npos, true);
    for (int i = 0; i < 99; ++i)
        Frame(10);
    EXPECT_TRUE(tapePlaying) << "a loader may go quiet for a second";
    Frame(10);
    EXPECT_FALSE(tapePlaying) << "the program stopped reading";
    EXPECT_FALSE(unpacedRequests & unpacedByTapeLoading);
    // Stopped by hand, the tape stays stopped while the loader polls on.
    Frame(500);
    EXPECT_TRUE(tapePlaying);
    StopTape();
    Frame(500);
    EXPECT_FALSE(tapePlaying);

    // Before a standard block, only the ROM's loader polling starts the tape: the trap takes
    // the block when the ROM is entered, and a game waiting for a key must not run it on.
    Insert({TzxStandard({0xFF, 1, 0xFE})});
    cpuPC = 0x9000;
    Frame(10);
    Frame(500);
    EXPECT_FALSE(tapePlaying);
    cpuPC = 0x05ED; // LD-SAMPLE
    Frame(500);
    EXPECT_TRUE(tapePlaying);
    Insert({TzxTone(2168, 60000)});

    // Played by hand, the tape plays on while nothing reads it, to its end.
    PlayTape();
    for (int i = 0; i < 200; ++i)
        Frame(0);
    EXPECT_TRUE(tapePlaying);
    for (int i = 0; i < 2000 && tapePlaying; ++i)
        Frame(0);
    EXPECT_FALSE(tapePlaying);
    EXPECT_EQ(TapeStatusText(), "Tape: block 1 of 1, stopped");
    PlayTape();
    EXPECT_FALSE(tapePlaying) << "at its end the tape must be rewound first";
    RewindTape();
    PlayTape();
    EXPECT_TRUE(tapePlaying);
}

} // namespace
