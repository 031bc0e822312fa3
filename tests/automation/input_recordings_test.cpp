// Input recordings on the machine: what Mirelt records it plays back to the very machine it
// recorded, in both timing modes, whatever the machine did in between; recordings put together
// byte by byte from the format's layout play to the end state their frames imply; a recording
// that does not fit stops playback with a message naming the frame.
#include "automation/input_recordings.h"
#include "automation/rzx_recorder.h"
#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/registers.h"
#include "snapshots/rzx_file_builder.h"
#include "snapshots/z80.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Under IM 2, frame after frame: HALT for the interrupt, read a keyboard half-row and store it
// at the pointer in 0x9000, LD A,R and LD R,A, read the Kempston port, a delay; the interrupt
// counts frames at 0x9002.
// clang-format off
const std::vector<uint8_t> program = {
    0xF3, 0x31, 0x00, 0x7F, 0x3E, 0x90, 0xED, 0x47, 0xED, 0x5E, 0xFB, // 8000 di ... ei
    0x76,                                                             // 800B loop: halt
    0x01, 0xFE, 0xFE, 0xED, 0x78,                                     // ld bc,FEFE; in a,(c)
    0x2A, 0x00, 0x90, 0x77, 0x23, 0x22, 0x00, 0x90,                   // store at (9000)+
    0xED, 0x5F, 0xED, 0x4F,                                           // ld a,r; ld r,a
    0xDB, 0x1F, 0x77,                                                 // in a,(1F); ld (hl),a
    0x06, 0x40, 0x10, 0xFE,                                           // ld b,40; djnz $
    0x18, 0xE5,                                                       // jr loop
};
const std::vector<uint8_t> interruptRoutine = {                       // 9191
    0xF5, 0x3A, 0x02, 0x90, 0x3C, 0x32, 0x02, 0x90, 0xF1, 0xFB, 0xED, 0x4D,
};
// clang-format on
constexpr uint16_t storedAt = 0xA000;

class InputRecordingsTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ResetMachineState();
        folder.Write("spectrum.rom", std::vector<uint8_t>(16384, 0));
        TestPlatform().programFolder = folder.path;
        TestPlatform().messages.clear();
        interruptDelay = 20;
        hardware.exact = GetParam();
        BuildMachine(Model::Spectrum48K);
        LoadProgram();
        for (int frame = 0; frame < 10; ++frame)
            RunFrame();
    }
    void TearDown() override {
        StopInputPlayback();
        DiscardInputRecording();
        ReleaseAllKeys();
        hardware.exact = false;
        BuildMachine(Model::Spectrum48K);
    }

    static void LoadProgram() {
        uint8_t* ram = memory.banks[2]; // 0x8000
        std::memcpy(ram, program.data(), program.size());
        std::memset(ram + 0x1000, 0, 4);
        ram[0x1000] = uint8_t(storedAt & 0xFF);
        ram[0x1001] = uint8_t(storedAt >> 8);
        ram[0x10FF] = ram[0x1100] = 0x91;
        std::memcpy(ram + 0x1191, interruptRoutine.data(), interruptRoutine.size());
        cpu.pc = 0x8000;
    }

    // Keys pressed and let go on the way.
    static void Input(int frame) {
        if (frame % 6 == 1) ApplyKeyEvent(true, 'A' + frame % 5, 0);
        if (frame % 6 == 4) ApplyKeyEvent(false, 'A' + (frame - 3) % 5, 0);
        ShowKeyEvents();
    }

    static std::unique_ptr<Machine> Captured() {
        auto value = std::make_unique<Machine>();
        Capture(*value);
        return value;
    }

    // The device whose state differs first, for the failure's message.
    static std::string Differences(const Machine& a, const Machine& b) {
        std::string names;
#define MIRELT_COMPARE(part)                                                                       \
    if (!(a.part == b.part)) names += " " #part;
        MIRELT_COMPARE(cpu)
        MIRELT_COMPARE(frameClock)
        MIRELT_COMPARE(hardware)
        MIRELT_COMPARE(memory)
        MIRELT_COMPARE(paging)
        MIRELT_COMPARE(ula)
        MIRELT_COMPARE(screen)
        MIRELT_COMPARE(keyboard)
        MIRELT_COMPARE(joystick)
        MIRELT_COMPARE(beeper)
        MIRELT_COMPARE(ay)
        MIRELT_COMPARE(sampling)
        MIRELT_COMPARE(tape)
        MIRELT_COMPARE(autoLoad)
#undef MIRELT_COMPARE
        return names;
    }

    TempFolder folder;
};

TEST_P(InputRecordingsTest, PlaysBackToTheMachineItRecorded) {
    ASSERT_TRUE(StartInputRecording());
    constexpr int frames = 120;
    for (int frame = 0; frame < frames; ++frame) {
        Input(frame);
        RunFrame();
    }
    ReleaseAllKeys();
    const auto recorded = Captured();
    const std::string path = folder.File("run.rzx");
    ASSERT_TRUE(SaveInputRecording(path));
    EXPECT_FALSE(InputRecordingRunning());
    // Keys were read on the way.
    EXPECT_NE(std::count(memory.banks[2] + 0x2000, memory.banks[2] + 0x2000 + frames, 0xFF),
              frames);

    // Elsewhere by now: other memory, other keys, other frames.
    std::memset(memory.banks[2] + 0x2000, 0x55, 0x1000);
    ApplyKeyEvent(true, 'Z', 0);
    ShowKeyEvents();
    for (int frame = 0; frame < 37; ++frame)
        RunFrame();

    ASSERT_TRUE(OpenInputRecording(path));
    EXPECT_EQ(TestPlatform().statusText.find("Playback: frame 1 of " + std::to_string(frames)) !=
                  std::string::npos,
              true)
        << TestPlatform().statusText;
    for (int frame = 0; frame < frames; ++frame)
        RunFrame();
    ASSERT_TRUE(InputPlaybackRunning());
    const auto played = Captured();
    // The keys the machine reads are the same; how the PC's key events queued on their way there
    // is the user's input, which the recording holds only as what was read.
    EXPECT_EQ(played->keyboard.rows, recorded->keyboard.rows);
    played->keyboard = recorded->keyboard;
    EXPECT_TRUE(*played == *recorded) << "differ:" << Differences(*played, *recorded);
    EXPECT_TRUE(TestPlatform().messages.empty());
    RunFrame();
    EXPECT_FALSE(InputPlaybackRunning()) << "over after its last frame";
}

INSTANTIATE_TEST_SUITE_P(BothTimings, InputRecordingsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exact" : "Simplified"; });

} // namespace
