// The frame the ULA draws in exact-hardware mode, driven by port and screen writes at chosen
// frame T-states. The expected pixels come from the published ULA timings: 48K 224 T-states a
// line, the picture's first pixel shown at 14336; the 128K models 228 a line, 14364. Two
// pixels a T-state, the left border's 32 pixels in the 16 T-states before the picture.
#include "machine/contention.h"
#include "machine/ula_frame.h"
#include "machine_state.h"
#include "processor/execute.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {
class UlaFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        hardware.exact = true;
    }
    void TearDown() override {
        hardware.exact = false;
        SelectUlaTiming(FactsOf(Model::Spectrum48K)->ulaTiming);
        ApplyDisplayLayout();
    }

    // The model's timing, contention and memory map without reading its ROM files.
    static void UseModel(int model) {
        frameClock.tstatesPerFrame = model == 0 ? 69888 : 70908;
        if (model != 0) UseMachine128();
        hardware.model = Model(model);
        SelectUlaTiming(FactsOf(Model(model))->ulaTiming);
        SelectContention(FactsOf(Model(model))->contention);
    }

    // A whole frame drawn in one border colour, so the next frame starts from a known picture.
    static void DrawQuietFrame(int border) {
        SetBorderColour(border);
        MarkAllDirty();
        RefreshScreen();
    }

    static void OutAt(int32_t frameTstate, uint16_t port, uint8_t value) {
        frameClock.tstateCounter = frameTstate - frameClock.tstatesPerFrame;
        PortOut(port, value);
    }

    static void WriteAt(int32_t frameTstate, uint16_t address, uint8_t value) {
        frameClock.tstateCounter = frameTstate - frameClock.tstatesPerFrame;
        WriteByteSeenByULA(address, value);
    }

    static uint8_t Pixel(int row, int x) {
        const RecordingPlatform& platform = TestPlatform();
        EXPECT_EQ(platform.pictureBufferWidth, ulaFrameWidth);
        return platform.picture[size_t(row * platform.pictureBufferWidth + x)];
    }

    static bool InPicture(int row, int x) { return row >= 24 && row < 216 && x >= 32 && x < 288; }

    // The first border pixel, in the order the beam draws them, that holds colour.
    static std::optional<std::pair<int, int>> FirstBorderPixelIn(uint8_t colour) {
        for (int row = 0; row < ulaFrameHeight; ++row)
            for (int x = 0; x < ulaFrameWidth; ++x)
                if (!InPicture(row, x) && Pixel(row, x) == colour) return std::pair(row, x);
        return std::nullopt;
    }
};
} // namespace

TEST_F(UlaFrameTest, ABorderWriteTakesEffectFromThePixelShownAtItsTstate) {
    struct Case {
        int model;
        int32_t tstate;
        std::optional<std::pair<int, int>> firstNewPixel; // row, x
    };
    const std::vector<Case> cases = {
        // 48K: the top left border pixel is shown at 14336 - 16 - 24 * 224 = 8944.
        {0, 0, {{0, 0}}},
        {0, 8944, {{0, 0}}},
        {0, 8945, {{0, 2}}},
        {0, 9103, {{0, 318}}},
        {0, 9104, {{1, 0}}}, // during the retrace: from the next line's left border on
        {0, 9168, {{1, 0}}},
        {0, 14320, {{24, 0}}}, // the first picture line's left border
        {0, 14335, {{24, 30}}},
        {0, 14336, {{24, 288}}}, // the picture comes first, then the right border
        {0, 14464, {{24, 288}}},
        {0, 14479, {{24, 318}}},
        {0, 14480, {{25, 0}}},
        {0, 14336 + 100 * 224 + 130, {{124, 292}}},
        {0, 62639, {{239, 318}}},
        {0, 62640, std::nullopt}, // below the shown border: from the next frame on
        // 128: 14364 - 16 - 24 * 228 = 8876.
        {1, 8876, {{0, 0}}},
        {1, 8877, {{0, 2}}},
        {1, 9104, {{1, 0}}},
        {1, 14348, {{24, 0}}},
        {1, 14364, {{24, 288}}},
        {1, 14492, {{24, 288}}},
        {1, 14576, {{25, 0}}},
        {1, 63527, {{239, 318}}},
        {1, 63528, std::nullopt},
        // The +2A and +3 draw as the 128.
        {3, 8876, {{0, 0}}},
        {3, 14348 + 50 * 228 + 3, {{74, 6}}},
        {4, 14364 + 191 * 228 + 140, {{215, 312}}},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        DrawQuietFrame(1);
        OutAt(c.tstate, 0xFE, 6);
        RefreshScreen();
        EXPECT_EQ(FirstBorderPixelIn(6), c.firstNewPixel) << c.model << " at " << c.tstate;
        // From that pixel on the whole border is the new colour.
        bool seenNew = false;
        for (int row = 0; row < ulaFrameHeight; ++row)
            for (int x = 0; x < ulaFrameWidth; ++x) {
                if (InPicture(row, x)) continue;
                seenNew = seenNew || Pixel(row, x) == 6;
                ASSERT_EQ(Pixel(row, x), seenNew ? 6 : 1) << row << "," << x << " at " << c.tstate;
            }
        // The next frame is the new colour throughout.
        RefreshScreen();
        EXPECT_EQ(Pixel(0, 0), 6);
    }
}

TEST_F(UlaFrameTest, StripesOfManyWritesInOneFrame) {
    DrawQuietFrame(0);
    // A change every 2 lines and 10 T-states: the boundary moves 20 pixels right each time.
    for (int i = 0; i < 10; ++i)
        OutAt(8944 + i * (2 * 224 + 10), 0xFE, uint8_t(i % 2 ? 2 : 5));
    RefreshScreen();
    for (int i = 1; i < 10; ++i) {
        const int row = 2 * i, x = 20 * i;
        EXPECT_EQ(Pixel(row, x - 1), i % 2 ? 5 : 2) << i;
        EXPECT_EQ(Pixel(row, x), i % 2 ? 2 : 5) << i;
    }
    EXPECT_EQ(Pixel(239, 319), 2);
}

TEST_F(UlaFrameTest, AScreenByteWrittenBeforeTheULAReadsItShowsFromThatLineOn) {
    struct Case {
        int model;
        uint16_t address;
        int32_t tstate;
        int firstNewLine; // picture line; lastLine + 1 when it shows only from the next frame
        int lastLine;
    };
    // Line y reads the bytes of groups 2k and 2k + 1 from 14336 + 224 y + 8 k (48K),
    // 14364 + 228 y + 8 k (128), 14367 + 228 y + 8 k (+3).
    const std::vector<Case> cases = {
        {0, 0x5820, 16127, 8, 15},                // attribute row 1, column 0: before line 8
        {0, 0x5820, 16133, 9, 15},                // after line 8 read it
        {0, 0x5823, 16133, 8, 15},                // column 3 is read 8 T-states later
        {0, 0x583F, 16250, 9, 15},                // column 31 at 16128 + 120
        {0, 0x5820, 16128 + 7 * 224 + 5, 16, 15}, // after line 15: next frame
        {0, 0x4C85, 36751, 100, 100},             // bitmap of line 100, column 5
        {0, 0x4C85, 36757, 101, 100},
        {1, 0x5820, 16187, 8, 15},
        {1, 0x5820, 16191, 9, 15},
        {1, 0x5821, 16191, 9, 15},
        {1, 0x5822, 16191, 8, 15},
        // The +3 reads line 8's first pair in 16191..16197; 16190 is free for the processor.
        {4, 0x5820, 16190, 8, 15},
        {4, 0x5820, 16192, 9, 15},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        const int column = c.address & 0x1F;
        for (int i = 0; i < 0x1800; ++i)
            memory.banks[5][i] = 0xF0;
        for (int i = 0x1800; i < 0x1B00; ++i)
            memory.banks[5][i] = 0x08; // black ink on blue paper
        DrawQuietFrame(0);
        // Attributes turn ink red; the bitmap turns its right half ink.
        const uint8_t value = c.address >= 0x5800 ? 0x0A : 0x0F;
        WriteAt(c.tstate, c.address, value);
        RefreshScreen();
        const int lastLine = c.lastLine;
        const int firstLine = c.address >= 0x5800 ? (c.lastLine - 7) : c.lastLine;
        for (int line = firstLine; line <= lastLine; ++line) {
            const uint8_t rightPixel = Pixel(24 + line, 32 + column * 8 + 7);
            const uint8_t leftPixel = Pixel(24 + line, 32 + column * 8);
            const bool isNew = line >= c.firstNewLine;
            if (c.address >= 0x5800) {
                EXPECT_EQ(leftPixel, isNew ? 2 : 0) << c.model << " line " << line;
            } else {
                EXPECT_EQ(rightPixel, isNew ? 0 : 1) << c.model << " line " << line;
                EXPECT_EQ(leftPixel, isNew ? 1 : 0) << c.model << " line " << line;
            }
        }
        // The next frame shows the new value on every line.
        RefreshScreen();
        EXPECT_EQ(Pixel(24 + lastLine, 32 + column * 8 + 7), c.address >= 0x5800 ? 1 : 0)
            << c.model << " next frame";
        EXPECT_EQ(Pixel(24 + firstLine, 32 + column * 8), c.address >= 0x5800 ? 2 : 1);
    }
}

TEST_F(UlaFrameTest, TheScreenSwitchTakesEffectAtItsTstate) {
    UseModel(1);
    for (int i = 0; i < 0x1B00; ++i) {
        memory.banks[5][i] = i < 0x1800 ? 0x00 : 0x08; // all blue paper
        memory.banks[7][i] = i < 0x1800 ? 0x00 : 0x10; // all red paper
    }
    DrawQuietFrame(0);
    // During line 50, between the reads of groups 3 and 4.
    OutAt(14364 + 50 * 228 + 10, 0x7FFD, 0x08);
    RefreshScreen();
    EXPECT_EQ(Pixel(24 + 49, 32 + 255), 1);
    EXPECT_EQ(Pixel(24 + 50, 32 + 3 * 8), 1);
    EXPECT_EQ(Pixel(24 + 50, 32 + 4 * 8), 2);
    EXPECT_EQ(Pixel(24 + 191, 32), 2);
    RefreshScreen();
    EXPECT_EQ(Pixel(24, 32), 2);
}

TEST_F(UlaFrameTest, OnlyWhatChangedIsDrawnAndBlittedOncePerFrame) {
    DrawQuietFrame(3);
    RecordingPlatform& platform = TestPlatform();
    ASSERT_FALSE(platform.blits.empty());
    EXPECT_EQ(platform.blits.back().sourceWidth, ulaFrameWidth);
    EXPECT_EQ(platform.blits.back().sourceHeight, ulaFrameHeight);
    // The frame after a quiet one blits nothing; a border write of the same colour either.
    RefreshScreen();
    const size_t quiet = platform.blits.size();
    OutAt(20000, 0xFE, 3);
    RefreshScreen();
    EXPECT_EQ(platform.blits.size(), quiet);
    // An attribute written after the ULA read it shows from the next frame on, in one blit of
    // its cell.
    WriteAt(60000, 0x5AFF, 0x38);
    RefreshScreen();
    EXPECT_EQ(platform.blits.size(), quiet);
    RefreshScreen();
    ASSERT_EQ(platform.blits.size(), quiet + 1);
    const RecordingPlatform::Blit& blit = platform.blits.back();
    EXPECT_EQ(blit.sourceX, 32 + 31 * 8);
    EXPECT_EQ(blit.sourceY, 24 + 184);
    EXPECT_EQ(blit.sourceWidth, 8);
    EXPECT_EQ(blit.sourceHeight, 8);
    EXPECT_EQ(Pixel(24 + 184, 32 + 31 * 8), 7);
}

TEST_F(UlaFrameTest, FlashChangesPhaseEverySixteenFrames) {
    memory.banks[5][0] = 0xFF;      // line 0, column 0: all ink
    memory.banks[5][0x1800] = 0x81; // flashing blue ink on black paper
    frameClock.frameCounter = 0;
    DrawQuietFrame(0);
    std::vector<uint8_t> shown;
    for (int frame = 1; frame <= 48; ++frame) {
        EndOfFrame();
        shown.push_back(Pixel(24, 32));
    }
    for (int frame = 1; frame <= 48; ++frame)
        EXPECT_EQ(shown[size_t(frame - 1)], (frame - 1) / 16 % 2 ? 0 : 1) << "frame " << frame;
}

TEST_F(UlaFrameTest, TheWindowShowsTheFrameInExactModeAndThePictureOnTheBorderOtherwise) {
    RecordingPlatform& platform = TestPlatform();
    displayWidth = 512;
    displayHeight = 384;
    displayScaleX = displayScaleY = 2;
    RefreshScreen();
    EXPECT_EQ(platform.clientWidth, 640);
    EXPECT_EQ(platform.clientHeight, 482);
    EXPECT_EQ(platform.pictureWidth, 640);
    EXPECT_EQ(platform.pictureHeight, 480);
    EXPECT_EQ(platform.pictureLeft, 0);
    EXPECT_EQ(platform.pictureTop, 2);
    ASSERT_FALSE(platform.blits.empty());
    EXPECT_EQ(platform.blits.back().bufferWidth, ulaFrameWidth);
    EXPECT_EQ(platform.blits.back().scaleX, 2);
    // The frame carries the border: the window's background stays as it was.
    const int backgroundChanges = platform.backgroundChanges;
    OutAt(20000, 0xFE, 2);
    OutAt(20100, 0xFE, 3);
    EXPECT_EQ(platform.backgroundChanges, backgroundChanges);

    hardware.exact = false;
    RefreshScreen();
    EXPECT_EQ(platform.BackgroundColour(), borderColours[3]);
    EXPECT_EQ(platform.clientWidth, 536);
    EXPECT_EQ(platform.clientHeight, 412);
    EXPECT_EQ(platform.pictureWidth, 512);
    EXPECT_EQ(platform.pictureHeight, 384);
    EXPECT_EQ(platform.pictureLeft, 12);
    EXPECT_EQ(platform.pictureTop, 16);
    EXPECT_EQ(platform.blits.back().bufferWidth, 256);
    EXPECT_EQ(platform.blits.back().sourceHeight, 192); // all of it redrawn

    // Back in exact mode the frame is drawn whole again, though the simplified display took
    // the marks of what was written meanwhile.
    memory.banks[5][0x1800] = 0x10;
    MarkScreenWrite(0x5800);
    RefreshScreen();
    hardware.exact = true;
    OutAt(30000, 0xFE, 4); // draws the frame's first 70 lines before the window switches
    RefreshScreen();
    EXPECT_EQ(Pixel(24, 32), 2);
}

namespace {
// Z80 code of the tests' own, timed by the chip's published T-states. Every access it makes
// lies outside the ULA's fetch windows, so contention never shifts it.
class TimedProgram {
  public:
    // The program starts at frame T-state 0 with DI.
    TimedProgram() { Emit({0xF3}, 4); }

    // Runs on for exactly t T-states: LD B,n; DJNZ $ blocks of 13n + 2, then LD A,n (7) and
    // NOP (4), which together reach every count from 18 on.
    void Delay(int32_t t) {
        ASSERT_TRUE(t >= 18 || t == 0 || t == 4 || t == 8 || t == 7 || t == 11) << t;
        while (t >= 13 * 255 + 2 + 18) {
            DjnzBlock(255);
            t -= 13 * 255 + 2;
        }
        if (const int32_t n = (t - 20) / 13; t >= 33 && n >= 1) {
            DjnzBlock(n);
            t -= 13 * n + 2;
        }
        while (t % 4 != 0) {
            Emit({0x3E, 0x00}, 7);
            t -= 7;
        }
        for (; t > 0; t -= 4)
            Emit({0x00}, 4);
    }
    void DelayUntil(int32_t frameTstate) { Delay(frameTstate - now); }

    // LD A,colour; OUT (0xFE),A, timed so that the port write falls on the given T-state (the
    // chip puts the port request out one T-state into the output cycle, 8 into the OUT).
    void BorderAt(int32_t frameTstate, uint8_t colour) {
        DelayUntil(frameTstate - 15);
        Emit({0x3E, colour, 0xD3, 0xFE}, 18);
    }
    // LD (address),A: its write cycle starts 10 T-states in.
    void StoreA(uint16_t address) { Emit({0x32, uint8_t(address), uint8_t(address >> 8)}, 13); }
    void LoadA(uint8_t value) { Emit({0x3E, value}, 7); }
    // LD BC,port; LD A,value; OUT (C),A, timed so that the port request, 9 T-states into the
    // OUT, falls on the given T-state.
    void PortAt(int32_t frameTstate, uint16_t port, uint8_t value) {
        DelayUntil(frameTstate - 9 - 7 - 10);
        Emit({0x01, uint8_t(port), uint8_t(port >> 8), 0x3E, value, 0xED, 0x79}, 10 + 7 + 12);
    }

    int32_t Now() const { return now; }

    // Into RAM at 0x8000, uncontended on every model, and started at frame T-state 0.
    void Start() {
        Emit({0x76}, 4); // HALT: the rest of the frame
        for (size_t i = 0; i < code.size(); ++i)
            WriteByte(uint32_t(0x8000 + i), code[i]);
        cpu.pc = 0x8000;
        cpu.i = 0;
        frameClock.tstateCounter = -frameClock.tstatesPerFrame;
    }

  private:
    void Emit(std::initializer_list<uint8_t> bytes, int32_t tstates) {
        code.insert(code.end(), bytes);
        now += tstates;
    }
    void DjnzBlock(int32_t n) { Emit({0x06, uint8_t(n), 0x10, 0xFE}, 13 * n + 2); }

    std::vector<uint8_t> code;
    int32_t now = 0;
};

// One frame as RunMachine runs it in exact mode, its end included.
void RunExactFrame() {
    while (frameClock.tstateCounter < 0)
        StepInstruction();
    EndOfFrame();
    frameClock.tstateCounter -= frameClock.tstatesPerFrame;
    frameClock.tstateFrameBase += frameClock.tstatesPerFrame;
}
} // namespace

TEST_F(UlaFrameTest, AProgramsBorderWritesLandOnThePixelsTheULATimingsPredict) {
    struct Change {
        int32_t tstate;
        int row, x; // the first border pixel in the new colour
    };
    struct Case {
        int model;
        std::vector<Change> changes;
    };
    // 48K: the top left pixel of the 320 x 240 frame is shown at 8944, 224 T-states a line;
    // the 128 and +3 at 8876, 228 a line. A write in the retrace shows from the next row.
    const std::vector<Case> cases = {
        {0,
         {{9000, 0, 112},
          {10000, 5, 0},
          {12345, 15, 82},
          {14336 + 5 * 224 + 130, 29, 292}, // right border of picture line 5
          {59900, 227, 216}}},
        {1, {{9000, 0, 248}, {13000, 18, 40}, {14364 + 10 * 228 + 132, 34, 296}, {62000, 233, 0}}},
        {4, {{11111, 10, 0}, {14364 + 191 * 228 + 140, 215, 312}}},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        DrawQuietFrame(0);
        TimedProgram program;
        for (size_t i = 0; i < c.changes.size(); ++i)
            program.BorderAt(c.changes[i].tstate, uint8_t(i % 2 ? 2 : 5));
        program.Start();
        RunExactFrame();
        for (size_t i = 0; i < c.changes.size(); ++i) {
            const Change& change = c.changes[i];
            const uint8_t before = i == 0 ? 0 : (i % 2 ? 5 : 2), after = i % 2 ? 2 : 5;
            EXPECT_EQ(Pixel(change.row, change.x), after) << c.model << " change " << i;
            const int previousRow = change.x == 0 ? change.row - 1 : change.row;
            const int previousX = change.x == 0 ? ulaFrameWidth - 1 : change.x - 1;
            EXPECT_EQ(Pixel(previousRow, previousX), before) << c.model << " change " << i;
        }
    }
}

TEST_F(UlaFrameTest, AMulticolourRoutineGivesEachLineOfACharacterRowItsOwnColours) {
    for (const int model : {0, 1}) {
        UseModel(model);
        const int32_t line = ula.timing.lineTstates, firstPixel = ula.timing.firstPixelTstate;
        for (int i = 0; i < 0x1800; ++i)
            memory.banks[5][i] = 0x00; // all paper
        for (int i = 0x1800; i < 0x1B00; ++i)
            memory.banks[5][i] = 0x38; // white paper
        DrawQuietFrame(0);
        // Each line's paper for columns 0..3 of the top character row is written in the
        // retrace before the line, 132 T-states after the previous line's first fetch.
        auto paper = [](int y) { return uint8_t(y % 6 + 1); };
        TimedProgram program;
        program.DelayUntil(firstPixel - line + 132);
        for (int y = 0; y < 8; ++y) {
            const int32_t start = program.Now();
            program.LoadA(uint8_t(paper(y) << 3));
            for (uint16_t column = 0; column < 4; ++column)
                program.StoreA(uint16_t(0x5800 + column));
            program.DelayUntil(start + line);
        }
        program.Start();
        RunExactFrame();
        for (int y = 0; y < 8; ++y) {
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(Pixel(24 + y, 32 + 8 * column + 3), paper(y))
                    << model << " line " << y << " column " << column;
            EXPECT_EQ(Pixel(24 + y, 32 + 8 * 4), 7) << model << " line " << y;
        }
        // The next frame shows the last colours written on all eight lines.
        RunExactFrame();
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(Pixel(24 + y, 32), paper(7)) << model << " next frame, line " << y;
    }
}

TEST_F(UlaFrameTest, ATapePlayedInRealTimeStripesTheBorderAsALoaderFollowsIt) {
    // A loader's edge loop of our own: the border cyan while EAR is high, black while low, 53
    // T-states a round.
    const std::vector<uint8_t> loader = {
        0xDB, 0xFE, // 8000 loop: in a,(0xFE)
        0x17, 0x17, // 8002 rla; rla: EAR into carry
        0x9F,       // 8004 sbc a,a
        0xE6, 0x05, // 8005 and 5
        0xD3, 0xFE, // 8007 out (0xFE),a
        0x18, 0xF5, // 8009 jr loop
    };
    UseModel(0);
    for (size_t i = 0; i < loader.size(); ++i)
        WriteByte(uint32_t(0x8000 + i), loader[i]);
    TapeBlock tone;
    tone.id = 0x12;
    tone.pilotPulse = 2168; // the ROM's pilot pulse
    tone.pilotPulses = 20000;
    InsertTape({tone}, "tone");
    DrawQuietFrame(0);
    cpu.pc = 0x8000;
    frameClock.tstateCounter = -frameClock.tstatesPerFrame;
    PlayTape();
    RunExactFrame();
    RunExactFrame();
    EjectTape();

    // Every change of colour along the beam's path round the border, as the T-state at which
    // it shows: a pulse apart, late by up to a loop round, or by a picture line or a retrace
    // that hides it.
    std::vector<int32_t> changes;
    uint8_t previous = Pixel(0, 0);
    for (int row = 0; row < ulaFrameHeight; ++row)
        for (int x = 0; x < ulaFrameWidth; ++x) {
            if (InPicture(row, x)) continue;
            const uint8_t colour = Pixel(row, x);
            ASSERT_TRUE(colour == 0 || colour == 5) << row << "," << x;
            if (colour != previous) changes.push_back(row * 224 + x / 2);
            previous = colour;
        }
    ASSERT_GE(changes.size(), 23u);
    EXPECT_LE(changes.size(), 26u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], 2168, 200) << "stripe " << i;
}

TEST_F(UlaFrameTest, AProgramSwitchingTheScreenInARetraceShowsTheOtherBankFromTheNextLine) {
    for (const int model : {1, 4}) {
        UseModel(model);
        for (int i = 0; i < 0x1B00; ++i) {
            memory.banks[5][i] = i < 0x1800 ? 0x00 : 0x08; // all blue paper
            memory.banks[7][i] = i < 0x1800 ? 0x00 : 0x10; // all red paper
        }
        paging.screenBank = 5;
        DrawQuietFrame(0);
        TimedProgram program;
        // In the retrace after picture line 50.
        program.PortAt(14364 + 50 * 228 + 140, 0x7FFD, 0x08);
        program.Start();
        RunExactFrame();
        for (int y = 0; y < 192; y += 10)
            EXPECT_EQ(Pixel(24 + y, 32 + 8 * (y % 32)), y <= 50 ? 1 : 2) << model << " line " << y;
        EXPECT_EQ(Pixel(24 + 50, 287), 1) << model;
        EXPECT_EQ(Pixel(24 + 51, 32), 2) << model;
    }
}
