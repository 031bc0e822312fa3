// The AY's pitch as heard: a tone run on the whole machine, frame loop and pacing included,
// and measured in the sound handed to the output stage against the real time each frame takes.
#include "machine/display.h"
#include "machine/machine_state.h"
#include "machine/memory.h"
#include "machine/temp_folder.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
// Channel A alone at level 15 with tone period 252: 1 773 000 / (16 * 252) = 439.73 Hz.
const std::vector<uint8_t> toneProgram = {
    0xF3,                         // di
    0x01, 0xFD, 0xFF, 0x3E, 0x00, // ld bc,0xFFFD; ld a,0
    0xED, 0x79,                   // out (c),a         register 0
    0x06, 0xBF, 0x3E, 252,        // ld b,0xBF; ld a,252
    0xED, 0x79,                   // out (c),a
    0x06, 0xFF, 0x3E, 0x07,       // ld b,0xFF; ld a,7
    0xED, 0x79,                   // out (c),a         register 7
    0x06, 0xBF, 0x3E, 0x3E,       // ld b,0xBF; ld a,0x3E: tone A only
    0xED, 0x79,                   // out (c),a
    0x06, 0xFF, 0x3E, 0x08,       // ld b,0xFF; ld a,8
    0xED, 0x79,                   // out (c),a         register 8
    0x06, 0xBF, 0x3E, 0x0F,       // ld b,0xBF; ld a,15
    0xED, 0x79,                   // out (c),a
    0x76,                         // halt, for good
};
// clang-format on
constexpr double chipPitch = 1773000.0 / (16 * 252);

class AYPitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        BuildParityTable();
        for (const char* name : {"zx128_0.rom", "zx128_1.rom", "plus2a_0.rom", "plus2a_1.rom",
                                 "plus2a_2.rom", "plus2a_3.rom"})
            folder.Write(name, std::vector<uint8_t>(16384, 0));
        TestPlatform().programFolder = folder.path;
        interruptDelay = 20;
        TestPlatform().onProcessEvents = [this] {
            if (++framesRun >= frames) machineStopRequested = true;
        };
    }
    void TearDown() override {
        hardware.exact = false;
        if (soundOpen) CloseWaveOutput();
        TestPlatform().onProcessEvents = nullptr;
        machineStopRequested = false;
    }

    // The tone's frequency as the output stage plays it, from its first rise to its last.
    double HeardPitch(int32_t model, bool exact) {
        TestPlatform().settings[{"Pelk", "Mirelt", "EmulatedModel"}] = std::to_string(model);
        hardware.exact = exact;
        ResetMachine();
        EXPECT_EQ(hardware.model, Model(model));
        for (size_t i = 0; i < toneProgram.size(); ++i)
            WriteByte(uint16_t(0x8000 + i), toneProgram[i]);
        cpu.pc = 0x8000;
        EXPECT_TRUE(OpenWaveOutput());
        TestPlatform().playedFrames.clear();
        framesRun = 0;
        RunMachine();
        machineStopRequested = false;

        std::vector<uint8_t> samples;
        double periods = 0;
        int64_t microseconds = 0;
        for (const auto& frame : TestPlatform().playedFrames) {
            samples.insert(samples.end(), frame.samples.begin(), frame.samples.end());
            periods += frame.samplePeriods;
            microseconds += frame.realMicroseconds;
        }
        EXPECT_EQ(microseconds, int64_t(frames) * 20000);
        size_t first = 0, last = 0, rises = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i - 1] > 15 || samples[i] <= 15) continue;
            if (rises++ == 0) first = i;
            last = i;
        }
        const double secondsPerSample = microseconds / 1e6 / periods;
        return double(rises - 1) / (double(last - first) * secondsPerSample);
    }

    static constexpr int frames = 500; // ten seconds at real speed
    int framesRun = 0;
    TempFolder folder;
};

// The 128's AY stepped at 22 050 samples a second while it takes 22 159 sounds 0.5 % sharp.
TEST_F(AYPitchTest, AToneSoundsAtTheChipsPitchInBothTimingModes) {
    for (int32_t model : {1, 3}) {
        for (bool exact : {false, true}) {
            SCOPED_TRACE(testing::Message() << "model " << model << (exact ? ", exact" : ""));
            EXPECT_NEAR(HeardPitch(model, exact) / chipPitch, 1.0, 0.0005);
        }
    }
}

} // namespace
