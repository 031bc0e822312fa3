// WAV recordings made by the test, loaded on the free 48K ROM: a BASIC program and its code
// opened as File > Open opens them, read at once by the trap and in real time through the EAR
// bit; a block the recording keeps as it was (its parity is wrong) read by LD-BYTES in real
// time; and a loader of a game's own reading a recorded block and a decoded one.
#include "rom_speed_loader.h"
#include "tape_builder.h"
#include "wav_synth.h"

#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/registers.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "spectrum/reset.h"
#include "spectrum/tape_hooks.h"
#include "support/free_rom.h"
#include "support/test_platform.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// 10 LOAD ""CODE
const Bytes basicProgram = {0x00, 0x0A, 0x05, 0x00, 0xEF, 0x22, 0x22, 0xAF, 0x0D};

Bytes Code() {
    Bytes code;
    for (int i = 0; i < 256; ++i)
        code.push_back(uint8_t(i * 7 + 3));
    return code;
}

class WavLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        std::filesystem::copy_file(freeROM, folder.File("spectrum.rom"));
        RecordingPlatform& platform = TestPlatform();
        TapeEndOfFrame(); // what an earlier test's deck still had to say
        platform.messages.clear();
        platform.programFolder = folder.path;
        platform.onProcessEvents = [this] {
            ++framesRun;
            if ((until && until()) || framesRun >= framesWanted) machineStopRequested = true;
        };
        ResetMachineState();
        BuildParityTable();
        ResetMachine();
        EjectTape();
        StartPacing(platform.Microseconds() + 20000);
    }
    void TearDown() override {
        EjectTape();
        tape.instantLoading = true;
        TestPlatform().onProcessEvents = nullptr;
    }

    // Runs until done holds or frames have passed; the frames run.
    int RunUntil(int frames, std::function<bool()> done) {
        framesRun = 0;
        framesWanted = frames;
        until = std::move(done);
        RunMachine();
        machineStopRequested = false;
        until = nullptr;
        return framesRun;
    }

    void OpenRecording(const std::vector<Hold>& signal, const WavShape& shape) {
        folder.Write("tape.wav", SynthWav(signal, shape));
        ASSERT_TRUE(OpenTapeFile(folder.File("tape.wav")));
    }

    TempFolder folder;
    int framesRun = 0, framesWanted = 0;
    std::function<bool()> until;
};

TEST_F(WavLoadingTest, RecordedProgramLoadsAtOnceAndInRealTime) {
    const Bytes code = Code();
    const std::vector<Hold> signal =
        RomSignal({RomHeader(0, "game", 9, 10, 9), RomBlock(0xFF, basicProgram),
                   RomHeader(3, "data", 256, 0x8000, 32768), RomBlock(0xFF, code)});
    const struct {
        const char* what;
        WavShape shape;
        bool instant;
    } cases[] = {
        {"48000 Hz stereo, at once", {.rate = 48000, .channels = 2, .noise = 0.1}, true},
        {"22050 Hz, 8 bits, upside down, noise and offset, in real time",
         {.rate = 22050, .bits = 8, .upsideDown = true, .noise = 0.15, .offset = 0.2},
         false},
    };
    for (const auto& c : cases) {
        ResetMachine();
        OpenRecording(signal, c.shape);
        tape.instantLoading = c.instant;
        StartTapeAutoLoad();
        const int frames = RunUntil(3000, [&] {
            return !TapeAutoLoading() && Bytes(memory.banks[1], memory.banks[1] + 256) == code;
        });
        EXPECT_EQ(Bytes(memory.banks[1], memory.banks[1] + 256), code) << c.what; // at 0x8000
        RunUntil(100, nullptr); // the last block's pause
        EXPECT_EQ(TapeStatusText(), "Tape: at the end, 4 blocks") << c.what;
        // The tape's twenty seconds pass in real time only.
        if (c.instant)
            EXPECT_LT(frames, 400) << c.what;
        else
            EXPECT_GT(frames, 800) << c.what;
        EXPECT_TRUE(TestPlatform().messages.empty()) << c.what;
        std::memset(memory.banks[1], 0, 256);
    }
}

// The trap leaves a recorded block to the ROM, which reads its bytes through the EAR bit and
// finds the parity wrong, as from a real tape.
TEST_F(WavLoadingTest, RomReadsARecordedBlockInRealTime) {
    const Bytes payload = Code();
    Bytes block = RomBlock(0xFF, payload);
    block.back() ^= 0x01;
    for (const WavShape& shape :
         {WavShape{.rate = 22050, .bits = 8, .noise = 0.1, .offset = -0.1},
          WavShape{
              .rate = 44100, .channels = 2, .signalChannel = 1, .upsideDown = true, .noise = 0.2},
          WavShape{.rate = 48000, .upsideDown = true, .quietPauses = true}}) {
        OpenRecording(RomSignal({block}, 300), shape);
        ASSERT_EQ(TapeBlocks().size(), 2u) << "the level and the recording";
        ASSERT_EQ(TapeBlocks()[1].id, 0x18);
        // LD-BYTES called for 256 bytes to 0x9000, returning to DI; JR $ at 0x8000.
        for (uint16_t i = 0; i < 256; ++i)
            WriteByte(uint16_t(0x9000 + i), 0);
        WriteByte(0x8000, 0xF3);
        WriteByte(0x8001, 0x18);
        WriteByte(0x8002, 0xFE);
        cpu.sp = 0xFEFE;
        WriteByte(0xFEFE, 0x00);
        WriteByte(0xFEFF, 0x80);
        cpu.a = 0xFF;
        cpu.flagC = true;
        cpu.ix = 0x9000;
        cpu.de = 256;
        cpu.pc = romLoadBytes;
        const int frames = RunUntil(1000, [] { return cpu.pc == 0x8001; });
        ASSERT_EQ(cpu.pc, 0x8001) << "LD-BYTES returned";
        EXPECT_FALSE(cpu.flagC) << "the parity is wrong";
        EXPECT_GT(frames, 100) << "through the EAR bit";
        Bytes loaded;
        for (uint16_t i = 0; i < 256; ++i)
            loaded.push_back(ReadByte(uint16_t(0x9000 + i)));
        EXPECT_EQ(loaded, payload);
    }
}

TEST_F(WavLoadingTest, LoaderOfItsOwnReadsRecordedAndDecodedBlocks) {
    Bytes attributes;
    for (int i = 0; i < 768; ++i)
        attributes.push_back(uint8_t(i * 5 + 1));
    const Bytes good = RomBlock(0xFF, attributes);
    Bytes bad = good;
    bad.back() ^= 0x80; // kept as recorded: the loader never looks at the parity
    const struct {
        const char* what;
        Bytes block;
        WavShape shape;
        uint8_t lastId;
    } cases[] = {
        {"recorded", bad, {.rate = 22050, .bits = 8, .noise = 0.1}, 0x18},
        {"recorded upside down", bad, {.rate = 44100, .upsideDown = true, .noise = 0.15}, 0x18},
        {"decoded", good, {.rate = 48000, .channels = 2, .oppositePhase = true}, 0x10},
    };
    for (const auto& c : cases) {
        OpenRecording(RomSignal({c.block}, 200), c.shape);
        EXPECT_EQ(TapeBlocks().back().id, c.lastId) << c.what;
        const Bytes loader = RomSpeedLoader(0x57FF, uint16_t(c.block.size()));
        for (size_t i = 0; i < loader.size(); ++i)
            WriteByte(uint16_t(romSpeedLoaderStart + i), loader[i]);
        cpu.pc = romSpeedLoaderStart;
        PlayTape();
        RunUntil(1000, [] { return cpu.pc == romSpeedLoaderDone; });
        ASSERT_EQ(cpu.pc, romSpeedLoaderDone) << c.what << ": the loader never heard its block";
        Bytes loaded;
        for (uint16_t i = 0; i < 768; ++i)
            loaded.push_back(ReadByte(uint16_t(0x5800 + i)));
        EXPECT_EQ(loaded, attributes) << c.what;
    }
}

} // namespace
