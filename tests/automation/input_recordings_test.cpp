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
#include "snapshots/sna.h"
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
        uint8_t* ram = memory.banks[paging.slotBank[2]]; // 0x8000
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
    EXPECT_NE(std::count(memory.banks[paging.slotBank[2]] + 0x2000,
                         memory.banks[paging.slotBank[2]] + 0x2000 + frames, 0xFF),
              frames);

    // Elsewhere by now: other memory, other keys, other frames.
    std::memset(memory.banks[paging.slotBank[2]] + 0x2000, 0x55, 0x1000);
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

Bytes ReadingProgram();

// What was dropped by a rollback is not in the file: playback goes from the start through the
// bookmark straight to what was recorded after the rollback.
TEST_P(InputRecordingsTest, ARollBackPlaysAsIfTheDroppedFramesNeverRan) {
    ASSERT_TRUE(StartInputRecording());
    const auto run = [](int from, int to) {
        for (int frame = from; frame < to; ++frame) {
            Input(frame);
            RunFrame();
        }
    };
    run(0, 30);
    EXPECT_EQ(InsertInputBookmark(), 1u);
    run(30, 50);
    EXPECT_EQ(RollBackInputRecording(), 1u);
    run(60, 75);
    ReleaseAllKeys();
    const auto recorded = Captured();
    ASSERT_TRUE(SaveInputRecording(folder.File("rolled.rzx")));

    ASSERT_TRUE(OpenInputRecording(folder.File("rolled.rzx")));
    EXPECT_NE(TestPlatform().statusText.find("of 45"), std::string::npos)
        << TestPlatform().statusText;
    for (int frame = 0; frame < 45; ++frame)
        RunFrame();
    for (const auto& message : TestPlatform().messages)
        ADD_FAILURE() << message.text;
    ASSERT_TRUE(InputPlaybackRunning());
    const auto played = Captured();
    played->keyboard = recorded->keyboard;
    EXPECT_TRUE(*played == *recorded) << "differ:" << Differences(*played, *recorded);
    EXPECT_TRUE(TestPlatform().messages.empty());
}

// A file opened while recording: the recording goes on from a snapshot of the new machine.
TEST_P(InputRecordingsTest, AFileOpenedWhileRecordingIsInTheRecording) {
    ASSERT_TRUE(StartInputRecording());
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    folder.Write("other.sna", ReadingProgram());
    ASSERT_TRUE(LoadSNA(folder.File("other.sna")));
    FollowMachineReplaced();
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    const auto recorded = Captured();
    ASSERT_TRUE(SaveInputRecording(folder.File("opened.rzx")));
    ASSERT_TRUE(OpenInputRecording(folder.File("opened.rzx")));
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    ASSERT_TRUE(InputPlaybackRunning());
    const auto played = Captured();
    played->keyboard = recorded->keyboard;
    EXPECT_TRUE(*played == *recorded) << "differ:" << Differences(*played, *recorded);
}

// A 48K SNA snapshot, as the format lays it out, of DI and then, from 0x8000 with HL =
// 0x9000: IN A,(C) with BC = 0xFEFE; LD (HL),A; INC HL; JR back: five fetches and one port
// read a round.
Bytes ReadingProgram() {
    Bytes file(49179, 0);
    file[9] = 0x00; // HL
    file[10] = 0x90;
    file[13] = 0xFE; // BC
    file[14] = 0xFE;
    file[23] = 0x00; // SP = 0xFF00, holding PC
    file[24] = 0xFF;
    file[25] = 1;
    file[26] = 3;
    const Bytes code = {0xED, 0x78, 0x77, 0x23, 0x18, 0xFA};
    std::copy(code.begin(), code.end(), file.begin() + 27 + 0x4000);
    file[27 + 0xBF00] = 0x00;
    file[27 + 0xBF01] = 0x80;
    return file;
}

Bytes Values(uint8_t first, int count) {
    Bytes values;
    for (int i = 0; i < count; ++i)
        values.push_back(uint8_t(first + i));
    return values;
}

// Everything a player meets, put together from the format's layout: a creator, security
// information, the snapshot compressed, a block with a repeated frame and an empty one, a
// compressed block that carries on with no snapshot before it, and a signature at the end.
TEST_P(InputRecordingsTest, AFileBuiltFromTheFormatPlaysToItsEnd) {
    const Bytes sna = ReadingProgram();
    const Bytes frames = RzxCat(
        {RzxFrameRecord(40, 8, Values(0x10, 8)), RzxFrameRecord(40, 0xFFFF), RzxFrameRecord(0, 0)});
    folder.Write(
        "built.rzx",
        RzxCat({RzxHeader(13, 1), RzxCreatorBlock("Other", 0, 1), RzxEnvelope(0x20, Bytes(8, 0x5A)),
                RzxSnapshotBlock(2, "SNA", uint32_t(sna.size()), RzxZlib(sna)),
                RzxRecordingBlock(3, 1000, 0, frames),
                RzxRecordingBlock(1, 0, 2, RzxZlib(RzxFrameRecord(15, 3, {7, 8, 9}))),
                RzxEnvelope(0x21, Bytes(44, 0x33))}));
    ASSERT_TRUE(OpenInputRecording(folder.File("built.rzx")));
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    EXPECT_TRUE(TestPlatform().messages.empty()) << TestPlatform().messages.front().text;
    // 8 rounds, 8 more with the same values, none, 3 more: each read from the recording.
    EXPECT_EQ(cpu.hl, 0x9000 + 19);
    EXPECT_EQ(cpu.pc, 0x8000);
    const Bytes stored(memory.banks[paging.slotBank[2]] + 0x1000,
                       memory.banks[paging.slotBank[2]] + 0x1000 + 20);
    EXPECT_EQ(stored, RzxCat({Values(0x10, 8), Values(0x10, 8), {7, 8, 9}, {0}}));
    EXPECT_TRUE(InputPlaybackRunning());
    RunFrame(); // over: the machine runs on live
    EXPECT_FALSE(InputPlaybackRunning());
    EXPECT_TRUE(TestPlatform().messages.empty());
}

TEST_P(InputRecordingsTest, ARecordingThatDoesNotFitStopsAtItsFrame) {
    const Bytes sna = ReadingProgram();
    const struct {
        const char* what;
        Bytes frames;
        uint32_t frameCount;
        const char* said;
    } cases[] = {
        {"more reads than recorded",
         RzxCat({RzxFrameRecord(10, 2, {1, 2}), RzxFrameRecord(10, 1, {3})}), 2,
         "at frame 2 of 2: the program read more ports than the 1 the frame holds"},
        {"reads left over", RzxFrameRecord(10, 3, {1, 2, 3}), 1,
         "at frame 1 of 1: the frame ended with 1 of its 3 port reads unused"},
        {"a count inside an instruction", RzxFrameRecord(6, 2, {1, 2}), 1,
         "at frame 1 of 1: its count of 6 opcode fetches ends inside an instruction"},
    };
    for (const auto& c : cases) {
        TestPlatform().messages.clear();
        folder.Write("unfit.rzx",
                     RzxCat({RzxHeader(), RzxSnapshotBlock(0, "sna", uint32_t(sna.size()), sna),
                             RzxRecordingBlock(c.frameCount, 0, 0, c.frames)}));
        ASSERT_TRUE(OpenInputRecording(folder.File("unfit.rzx"))) << c.what;
        for (uint32_t frame = 0; frame < c.frameCount; ++frame)
            RunFrame();
        EXPECT_FALSE(InputPlaybackRunning()) << c.what;
        ASSERT_EQ(TestPlatform().messages.size(), 1u) << c.what;
        EXPECT_NE(TestPlatform().messages[0].text.find(c.said), std::string::npos)
            << c.what << ": " << TestPlatform().messages[0].text;
        const uint16_t pc = cpu.pc;
        RunFrame(); // and runs on live
        EXPECT_NE(cpu.pc == pc && cpu.hl == 0x9000, true) << c.what;
    }
}

// Refused whole: the machine stays as it was.
TEST_P(InputRecordingsTest, AFileThatCannotStartChangesNothing) {
    const Bytes sna = ReadingProgram();
    const Bytes frame = RzxFrameRecord(10, 2, {1, 2});
    const Bytes complete =
        RzxCat({RzxHeader(), RzxSnapshotBlock(0, "sna", uint32_t(sna.size()), sna),
                RzxRecordingBlock(1, 0, 0, frame)});
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"cut short", Bytes(complete.begin(), complete.end() - 3)},
        {"an unknown snapshot", RzxCat({RzxHeader(), RzxSnapshotBlock(0, "tap", 4, {1, 2, 3, 4}),
                                        RzxRecordingBlock(1, 0, 0, frame)})},
        {"a damaged snapshot", RzxCat({RzxHeader(), RzxSnapshotBlock(0, "sna", 100, Bytes(100, 0)),
                                       RzxRecordingBlock(1, 0, 0, frame)})},
        {"no frames", RzxCat({RzxHeader(), RzxSnapshotBlock(0, "sna", uint32_t(sna.size()), sna)})},
    };
    for (const auto& c : cases) {
        TestPlatform().messages.clear();
        const auto before = Captured();
        folder.Write("bad.rzx", c.file);
        EXPECT_FALSE(OpenInputRecording(folder.File("bad.rzx"))) << c.what;
        EXPECT_FALSE(InputPlaybackRunning());
        const auto after = Captured();
        EXPECT_TRUE(*after == *before) << c.what << " changed:" << Differences(*after, *before);
        ASSERT_EQ(TestPlatform().messages.size(), 1u) << c.what;
        EXPECT_NE(TestPlatform().messages[0].text.find("bad.rzx"), std::string::npos) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothTimings, InputRecordingsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exact" : "Simplified"; });

} // namespace
