#include "machine/keyboard.h"
#include "machine/unpaced_keys.h"
#include "machine_state.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "sound/ay_state.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "spectrum/ports.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        interruptDelay = 20;
        RestartPacing();
        frameClock.frameCounter = 0;
        cpu.iff1 = cpu.iff2 = false;
    }
};
} // namespace

TEST_F(FrameTest, InterruptByModeAndFlipFlop) {
    struct Case {
        bool iff1;
        uint8_t mode;
        int32_t tstates;
        uint16_t pc, sp;
    };
    const std::vector<Case> cases = {{true, 0, 13, 0x0038, 0xFEFE},  {true, 1, 13, 0x0038, 0xFEFE},
                                     {true, 2, 19, 0x5678, 0xFEFE},  {false, 1, 0, 0x8123, 0xFF00},
                                     {false, 2, 0, 0x8123, 0xFF00},  {true, 3, 0, 0x8123, 0xFF00},
                                     {true, 0xFF, 0, 0x8123, 0xFF00}};
    // The IM 2 vector at I * 256 + 255 straddles two ROM pages.
    cpu.i = 0x39;
    memory.banks[8][0x39FF] = 0x78;
    memory.banks[8][0x3A00] = 0x56;
    for (const Case& c : cases) {
        cpu.pc = 0x8123;
        cpu.sp = 0xFF00;
        memory.banks[2][0x3EFE] = memory.banks[2][0x3EFF] = 0;
        cpu.iff1 = cpu.iff2 = c.iff1;
        cpu.im = c.mode;
        EXPECT_EQ(EndOfFrame(), c.tstates) << "IM " << int(c.mode);
        EXPECT_EQ(cpu.pc, c.pc) << "IM " << int(c.mode);
        EXPECT_EQ(cpu.sp, c.sp) << "IM " << int(c.mode);
        EXPECT_EQ(cpu.iff1, c.iff1 && c.tstates == 0);
        EXPECT_EQ(cpu.iff2, c.iff1 && c.tstates == 0);
        if (c.tstates) {
            EXPECT_EQ(ReadWord(0xFEFE), 0x8123);
        } else {
            EXPECT_EQ(ReadWord(0xFEFE), 0); // nothing pushed, nothing held over
        }
    }
}

TEST_F(FrameTest, FlashPhaseFlipsEveryTwentyFifthFrame) {
    frameClock.frameCounter = 23;
    std::vector<bool> phases;
    for (int frame = 24; frame <= 51; ++frame) {
        EndOfFrame();
        phases.push_back(screen.flashInverted);
    }
    // Frames 24..51: toggles at 25 and 50 only.
    for (int frame = 24; frame <= 51; ++frame)
        EXPECT_EQ(phases[frame - 24], frame >= 25 && frame < 50) << "frame " << frame;
}

TEST_F(FrameTest, FrameCountWrapsAtItsTop) {
    frameClock.frameCounter = std::numeric_limits<int32_t>::max();
    EndOfFrame();
    EXPECT_EQ(frameClock.frameCounter, std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(screen.flashInverted); // the lowest value is no multiple of 25
    frameClock.frameCounter = -26;
    EndOfFrame();
    EXPECT_TRUE(screen.flashInverted);
}

TEST_F(FrameTest, EachFrameRedrawsAndHandsOverItsSoundBeforeProcessingEvents) {
    RecordingPlatform& platform = TestPlatform();
    size_t blitsSeen = 99, buffersSeen = 99;
    int32_t samplesSeen = 99;
    platform.onProcessEvents = [&] {
        blitsSeen = platform.blits.size();
        buffersSeen = platform.waveWrites.size();
        samplesSeen = sampling.frameSampleCount;
    };
    soundOpen = true;
    waveBufferIndex = 0;
    sampling.frameSampleCount = 100;
    WriteByte(0x4000, 0xFF);
    EndOfFrame();
    soundOpen = false;
    EXPECT_EQ(blitsSeen, 1u);
    EXPECT_EQ(buffersSeen, 1u);
    EXPECT_EQ(samplesSeen, 0);
    EXPECT_EQ(platform.processEventsCalls, 1);
    EndOfFrame();
    EXPECT_EQ(platform.blits.size(), 1u) << "a frame without screen writes must not blit";
    EXPECT_EQ(platform.processEventsCalls, 2);
}

TEST_F(FrameTest, UnpacedFramesNeverSleep) {
    RecordingPlatform& platform = TestPlatform();
    interruptDelay = 0;
    platform.clock = 1000000;
    StartPacing(1020000);
    EndOfFrame(); // the first frame still waits for its due time
    for (int frame = 0; frame < 10; ++frame) {
        platform.clock += 3000;
        EndOfFrame();
    }
    EXPECT_EQ(platform.sleeps, std::vector<int64_t>{20000});
}

TEST_F(FrameTest, AnUnpacedRequestSkipsTheSleepAndPacingStartsAfreshAfterIt) {
    RecordingPlatform& platform = TestPlatform();
    for (uint32_t request : {unpacedByTapeLoading, unpacedByFastForwardKey}) {
        platform.sleeps.clear();
        platform.clock = 1000000;
        StartPacing(985000); // late, but by less than a stall
        unpacedRequests = request;
        EndOfFrame();
        EndOfFrame();
        unpacedRequests = 0;
        EXPECT_TRUE(platform.sleeps.empty());
        EndOfFrame(); // ends at once and starts the schedule: no burst of missed frames
        EXPECT_EQ(nextFrameTime, 1020000);
        EndOfFrame();
        EXPECT_EQ(platform.sleeps, std::vector<int64_t>{20000});
    }
}

// Paused, the frame end only handles events; nothing runs and the picture is not redrawn.
TEST_F(FrameTest, APausedMachineWaitsForEventsAndThenRunsOnFromNow) {
    RecordingPlatform& platform = TestPlatform();
    platform.clock = 1000000;
    StartPacing(1020000);
    platform.onProcessEvents = [] { machinePaused = true; };
    platform.onWaitForEvents = [&] {
        platform.clock += 2000000; // two seconds in the pause
        if (platform.waitForEventsCalls == 3) machinePaused = false;
    };
    EndOfFrame();
    EXPECT_EQ(platform.waitForEventsCalls, 3);
    EXPECT_FALSE(machinePaused);
    EXPECT_TRUE(platform.sleeps.empty());
    EXPECT_EQ(nextFrameTime, 7000000 + 20000);

    // The window closing ends the pause as well.
    platform.onWaitForEvents = [] { machineStopRequested = true; };
    EndOfFrame();
    EXPECT_EQ(platform.waitForEventsCalls, 4);
    machineStopRequested = false;
    machinePaused = false;
}

TEST_F(FrameTest, ResetClearsTheProcessorAndSelectsTheStoredModel) {
    RecordingPlatform& platform = TestPlatform();
    platform.settings[{"Pelk", "Mirelt", "EmulatedModel"}] = "1";
    TempFolder folder;
    folder.Write("zx128_0.rom", RomImage(0));
    folder.Write("zx128_1.rom", RomImage(1));
    platform.programFolder = folder.path;
    SetAF(0x1234);
    SetBC(0x5678);
    cpu.de = cpu.hl = cpu.ix = cpu.iy = cpu.sp = cpu.pc = 0x9ABC;
    cpu.altAF = cpu.altBC = cpu.altDE = cpu.altHL = 0xFFFF;
    cpu.i = 0x3F;
    cpu.rLow = 0x1234;
    cpu.rHigh = 0;
    cpu.iff1 = cpu.iff2 = true;
    cpu.im = 2;
    frameClock.frameCounter = 77;
    memory.banks[1][0x1000] = 0x42;

    ResetMachine();
    EXPECT_EQ(GetAF(), 0);
    EXPECT_EQ(GetBC(), 0);
    EXPECT_EQ(cpu.de | cpu.hl | cpu.ix | cpu.iy | cpu.sp | cpu.pc, 0);
    EXPECT_EQ(cpu.altAF | cpu.altBC | cpu.altDE | cpu.altHL, 0);
    EXPECT_EQ(cpu.i, 0);
    EXPECT_EQ(GetR(), 0x80);
    EXPECT_FALSE(cpu.iff1);
    EXPECT_FALSE(cpu.iff2);
    EXPECT_EQ(cpu.im, 0);
    EXPECT_EQ(frameClock.frameCounter, 77);
    EXPECT_EQ(memory.banks[1][0x1000], 0x42) << "reset does not clear RAM";
    EXPECT_EQ(hardware.model, Model(1));
    EXPECT_EQ(frameClock.tstatesPerFrame, 70908);
    EXPECT_EQ(platform.statusText, "ZX Spectrum 128");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.caption, "Mirelt");
    // The AY steps at the rate the 128 samples at: 50 frames of 70908 T-states a second, a
    // sample every 160.
    EXPECT_EQ(ay.sampleRate, 22159);

    frameClock.frameCounter = 77;
    EndOfFrame();
    EXPECT_EQ(frameClock.frameCounter, 78);
}

// Unpaced, a held key lasts a few frames, so that typing gives one character; a new key-down
// presses it again. Paced frames leave a held key held, and so does the fast-forward key's
// end: the count starts afresh.
TEST_F(FrameTest, UnpacedFramesCutAHeldKeyPressShort) {
    ReleaseAllKeys();
    const uint8_t letterA = 0x01; // half-row 1, bit 0
    // The frames that run with the key down.
    auto aHeldFor = [&](int frames) {
        int held = 0;
        for (int frame = 0; frame < frames; ++frame) {
            held += (keyboard.rows[1] & letterA) == 0;
            EndOfFrame();
        }
        return held;
    };
    for (uint32_t request : {0u, uint32_t(unpacedByFastForwardKey)}) {
        interruptDelay = request ? 20 : 0;
        unpacedRequests = request;
        ApplyKeyEvent(true, 'A', 0);
        EXPECT_EQ(aHeldFor(50), unpacedPressFrames);
        ApplyKeyEvent(true, 'A', 0); // the PC's own repeat, or a second press
        EXPECT_EQ(aHeldFor(50), unpacedPressFrames);
        ApplyKeyEvent(false, 'A', 0);
    }
    unpacedRequests = 0;
    interruptDelay = 20;
    TestPlatform().clock = 0;
    RestartPacing();
    ApplyKeyEvent(true, 'A', 0);
    EXPECT_EQ(aHeldFor(50), 50);
    ApplyKeyEvent(false, 'A', 0);
    ReleaseAllKeys();
}
