// A machine put back as it was runs on exactly as it did: a busy program with keys, a joystick
// and a tape playing in real time, captured at one frame, run on, restored and run again with
// the same input, gives the same pictures, sound (with the AY's shares of it, for stereo) and
// final state, frame by frame.
#include "machine/joystick.h"
#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/registers.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"
#include "tape/tape_builder.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Under IM 2 with a frame counter: reads the keys, EAR and the joystick, shows EAR in the
// border and the beeper, scribbles what it read over the screen, plays a tone, noise and an
// envelope on the AY from the counter, and pages a bank at 0xC000 and the screen by it.
// clang-format off
const std::vector<uint8_t> busyProgram = {
    0xF3, 0x31, 0x00, 0x7F, 0x3E, 0x90, 0xED, 0x47, 0xED, 0x5E, 0xFB, // 8000 di; ld sp; i; im 2; ei
    0xAF, 0xDB, 0xFE, 0x5F, 0xE6, 0x40, 0x0F, 0x0F, 0x57, 0x7B, 0xE6, 0x07, 0xB2, 0xD3, 0xFE,
    0xDB, 0x1F, 0x2A, 0x9C, 0x91, 0xAE, 0xAB, 0x77, 0x23, 0x7C, 0xFE, 0x5B, 0x20, 0x02, 0x26,
    0x40, 0x22, 0x9C, 0x91, 0x3A, 0x9E, 0x91, 0x01, 0xFD, 0xFF, 0x16, 0x00, 0xED, 0x51, 0x06,
    0xBF, 0xF6, 0x20, 0xED, 0x79, 0x06, 0xFF, 0x16, 0x07, 0xED, 0x51, 0x06, 0xBF, 0x16, 0x2E,
    0xED, 0x51, 0x06, 0xFF, 0x16, 0x08, 0xED, 0x51, 0x06, 0xBF, 0x16, 0x0F, 0xED, 0x51, 0x06,
    0xFF, 0x16, 0x09, 0xED, 0x51, 0x06, 0xBF, 0x16, 0x10, 0xED, 0x51, 0x06, 0xFF, 0x16, 0x0B,
    0xED, 0x51, 0x06, 0xBF, 0xED, 0x79, 0x06, 0xFF, 0x16, 0x0D, 0xED, 0x51, 0x06, 0xBF, 0x16,
    0x0E, 0x3A, 0x9E, 0x91, 0xE6, 0x3F, 0x20, 0x02, 0xED, 0x51, 0x3A, 0x9E, 0x91, 0x0F, 0x0F,
    0x0F, 0xE6, 0x0F, 0x01, 0xFD, 0x7F, 0xED, 0x79, 0x21, 0x00, 0xC0, 0x3A, 0x9E, 0x91, 0x6F,
    0x34, 0xC3, 0x0B, 0x80,
};
// 9191: push af; push hl; inc (frames); pop hl; pop af; ei; reti; then ptr (0x4000), frames.
const std::vector<uint8_t> interruptRoutine = {
    0xF5, 0xE5, 0x21, 0x9E, 0x91, 0x34, 0xE1, 0xF1, 0xFB, 0xED, 0x4D, 0x00, 0x40, 0x00,
};
// clang-format on

uint64_t Hash(const uint8_t* bytes, size_t length, uint64_t hash = 14695981039346656037u) {
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211u;
    return hash;
}

struct Case {
    Model model;
    bool exact;
    bool ayShares = false; // sampled for stereo
};

class CaptureRestoreTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ResetMachineState();
        for (const char* name : {"spectrum.rom", "zx128_0.rom", "zx128_1.rom"})
            folder.Write(name, std::vector<uint8_t>(16384, 0));
        TestPlatform().programFolder = folder.path;
        interruptDelay = 20;
        hardware.exact = GetParam().exact;
        BuildMachine(GetParam().model);
        SelectJoystick(joystickKempston);
        tape.instantLoading = false;
        tape.fastLoading = false;
        tape.loadingNoise = true;
        samplingKeepsAyShares = GetParam().ayShares;
        std::memcpy(&memory.banks[2][0], busyProgram.data(), busyProgram.size());
        std::memset(&memory.banks[2][0x1000], 0x91, 257);
        std::memcpy(&memory.banks[2][0x1191], interruptRoutine.data(), interruptRoutine.size());
        cpu.pc = 0x8000;
        ASSERT_TRUE(OpenWaveOutput());
    }
    void TearDown() override {
        samplingKeepsAyShares = false;
        CloseWaveOutput();
        SelectJoystick(joystickNone);
        ReleaseAllKeys();
        hardware.exact = false;
        BuildMachine(Model::Spectrum48K);
    }

    // The same input at the same frame in every run: keys pressed and let go, the joystick
    // moved, and a tape put in and started.
    static void Input(int frame) {
        if (frame % 7 == 0) ApplyKeyEvent(true, 'Q', 0);
        if (frame % 7 == 3) ApplyKeyEvent(false, 'Q', 0);
        if (frame % 11 == 5) ApplyKeyEvent(true, 'M', 0);
        if (frame % 11 == 9) ApplyKeyEvent(false, 'M', 0);
        ShowKeyEvents();
        SetJoystickInput(0, frame % 5 < 2 ? joystickUp | joystickFire : joystickLeft);
        if (frame == 10) {
            Bytes image = TzxHeader();
            for (const Bytes& block :
                 {TzxTone(2168, 400), TzxStandard(Bytes(300, 0x5A)), TzxTone(1000, 3000)})
                image.insert(image.end(), block.begin(), block.end());
            std::vector<TapeBlock> blocks;
            std::string reason;
            ASSERT_TRUE(ReadTapeImage(image, true, blocks, reason)) << reason;
            InsertTape(std::move(blocks), "busy.tzx");
            PlayTape();
        }
    }

    // Each frame's picture and sound as one hash.
    static std::vector<uint64_t> Run(int from, int to) {
        std::vector<uint64_t> hashes;
        RecordingPlatform& platform = TestPlatform();
        for (int frame = from; frame < to; ++frame) {
            Input(frame);
            platform.playedFrames.clear();
            RunFrame();
            EXPECT_EQ(platform.playedFrames.size(), 1u) << "frame " << frame;
            uint64_t hash = Hash(platform.picture.data(), platform.picture.size());
            for (const auto& played : platform.playedFrames) {
                hash = Hash(played.samples.data(), played.samples.size(), hash);
                EXPECT_EQ(played.ayShares.size(),
                          samplingKeepsAyShares ? 3 * played.samples.size() : 0)
                    << "frame " << frame;
                hash = Hash(played.ayShares.data(), played.ayShares.size(), hash);
            }
            hashes.push_back(hash);
        }
        return hashes;
    }

    TempFolder folder;
};

TEST_P(CaptureRestoreTest, ARestoredMachineRunsOnExactlyAsBefore) {
    constexpr int captureFrame = 40, lastFrame = 160;
    auto atCapture = std::make_unique<Machine>();
    auto atEnd = std::make_unique<Machine>();
    auto again = std::make_unique<Machine>();
    Run(0, captureFrame);
    Capture(*atCapture);
    ASSERT_TRUE(tape.playing) << "the tape must be playing through the captured frame";
    const std::vector<uint64_t> first = Run(captureFrame, lastFrame);
    Capture(*atEnd);
    ASSERT_FALSE(*atEnd == *atCapture);

    Restore(*atCapture);
    const std::vector<uint64_t> second = Run(captureFrame, lastFrame);
    Capture(*again);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(*again == *atEnd);
    // The run varied: frames differ from one another, so equal hashes mean something.
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), first.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Models, CaptureRestoreTest,
    ::testing::Values(Case{Model::Spectrum48K, false}, Case{Model::Spectrum48K, true},
                      Case{Model::Spectrum128, false}, Case{Model::Spectrum128, true},
                      Case{Model::Spectrum128, false, true}, Case{Model::Spectrum128, true, true}),
    [](const auto& info) {
        return std::string(info.param.model == Model::Spectrum48K ? "48K" : "128") +
               (info.param.exact ? "Exact" : "Simplified") + (info.param.ayShares ? "Stereo" : "");
    });

} // namespace
