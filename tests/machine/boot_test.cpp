// The 48K machine on Debian's free OpenSE BASIC ROM, driven as a user would: boot, read the
// screen, type a line and read the answer.
#include "machine_state.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "spectrum/reset.h"
#include "support/free_rom.h"
#include "support/test_platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr uint16_t noShift = 0;
constexpr uint16_t keyEnter = 13, keypadMultiply = 106, keySemicolon = 186;

class BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        std::filesystem::copy_file(freeROM, folder.File("spectrum.rom"));
        rom = folder.Read("spectrum.rom");
        RecordingPlatform& platform = TestPlatform();
        platform.programFolder = folder.path;
        platform.onProcessEvents = [this] {
            if (everyFrame) everyFrame();
            if (++framesRun >= framesWanted) machineStopRequested = true;
        };

        // Start-up as the program does it, unpaced.
        ResetMachineState();
        BuildParityTable();
        SetDisplaySize(256, 192);
        interruptDelay = 0;
        ResetMachine();
        SelectModel(Model(0));
        MarkAllDirty();
        ReleaseAllKeys();
        StartPacing(platform.Microseconds() + 20000);
    }

    void TearDown() override {
        TestPlatform().onProcessEvents = nullptr;
        hardware.exact = false;
    }

    void RunFrames(int frames) {
        framesRun = 0;
        framesWanted = frames;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
    }

    // A key held for a tenth of a second and let go for as long, as a person types.
    void Type(uint16_t keyCode, uint16_t shiftState = noShift) {
        ApplyKeyEvent(true, keyCode, shiftState);
        RunFrames(5);
        ApplyKeyEvent(false, keyCode, noShift);
        RunFrames(5);
    }

    // The ROM's own character set, found where its CHARS system variable points (256 below
    // the space).
    std::array<uint8_t, 8> Glyph(int character) const {
        uint16_t chars = uint16_t(memory.banks[5][0x1C36] | memory.banks[5][0x1C37] << 8);
        std::array<uint8_t, 8> glyph{};
        size_t offset = size_t(chars) + size_t(character) * 8;
        for (size_t i = 0; i < 8 && offset + i < rom.size(); ++i)
            glyph[i] = rom[offset + i];
        return glyph;
    }

    // The shown picture (as the blits left it) read back as text. A cell is compared with the
    // glyphs by which of its pixels differ from its top-left one, so ink and paper colours and
    // inverse video do not matter; a cell of one colour reads as a space.
    std::vector<std::string> ScreenText() const {
        std::array<std::array<uint8_t, 8>, 96> patterns;
        for (int c = 32; c < 128; ++c) {
            std::array<uint8_t, 8> glyph = Glyph(c);
            uint8_t flip = (glyph[0] & 0x80) ? 0xFF : 0x00;
            for (int y = 0; y < 8; ++y)
                patterns[c - 32][y] = glyph[y] ^ flip;
        }
        const std::vector<uint8_t>& picture = TestPlatform().picture;
        std::vector<std::string> lines;
        for (int row = 0; row < 24; ++row) {
            std::string line;
            for (int column = 0; column < 32; ++column) {
                std::array<uint8_t, 8> cell{};
                const uint8_t* origin = &picture[row * 8 * 256 + column * 8];
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        if (origin[y * 256 + x] != origin[0]) cell[y] |= uint8_t(0x80 >> x);
                char found = '?';
                for (int c = 32; c < 128 && found == '?'; ++c)
                    if (patterns[c - 32] == cell) found = char(c);
                line += found;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The screen memory read as text, the same way: whatever the display draws, this is what
    // the ROM printed.
    std::string ScreenMemoryText() const {
        std::string text;
        for (int row = 0; row < 24; ++row) {
            for (int column = 0; column < 32; ++column) {
                std::array<uint8_t, 8> cell{};
                for (int y = 0; y < 8; ++y) {
                    const int line = row * 8 + y;
                    cell[size_t(y)] = memory.banks[5][(line & 0xC0) << 5 | (line & 7) << 8 |
                                                      (line & 0x38) << 2 | column];
                }
                char found = cell == std::array<uint8_t, 8>{} ? ' ' : '?';
                for (int c = 33; c < 128 && found == '?'; ++c)
                    if (Glyph(c) == cell) found = char(c);
                text += found;
            }
            text += "\n";
        }
        return text;
    }

    std::string JoinedText() const {
        std::string text;
        for (const std::string& line : ScreenText())
            text += line + "\n";
        return text;
    }

    TempFolder folder;
    std::vector<uint8_t> rom;
    int framesRun = 0, framesWanted = 0;
    std::function<void()> everyFrame; // runs inside each frame's event processing
};

// The 64 pixels of one character cell as last shown.
std::vector<uint8_t> CellPixels(int cell) {
    std::vector<uint8_t> pixels;
    int row = cell / 32, column = cell % 32;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(TestPlatform().picture[(row * 8 + y) * 256 + column * 8 + x]);
    return pixels;
}
} // namespace

TEST_F(BootTest, BootsToTheCopyrightMessage) {
    RunFrames(150); // three seconds
    EXPECT_TRUE(TestPlatform().messages.empty());
    std::string text = JoinedText();
    EXPECT_NE(text.find("1981 Nine Tiles Networks Ltd"), std::string::npos) << text;
}

TEST_F(BootTest, TypedLineRunsAndPrintsItsResult) {
    RunFrames(150);
    // OpenSE BASIC takes its keywords letter by letter.
    for (char key : std::string("PRINT 6"))
        Type(uint16_t(key));
    Type(keypadMultiply);
    Type('7');
    std::vector<std::string> typed = ScreenText();
    EXPECT_EQ(typed[23].substr(0, 9), "print 6*7") << JoinedText();

    Type(keyEnter);
    RunFrames(25);
    std::vector<std::string> shown = ScreenText();
    EXPECT_EQ(shown[0], "42" + std::string(30, ' ')) << JoinedText();
    EXPECT_NE(JoinedText().find("OK, 0:1"), std::string::npos) << JoinedText();
}

// Ten keys a second, each held for two or three frames and let go for as long, capitals with
// Shift pressed just before the key and let go just before it: the ROM counts a key as let go
// only after four frames up, yet every repeated letter must reach it as a keystroke.
TEST_F(BootTest, RepeatedLettersTypedAtTenKeysASecondAllArrive) {
    RunFrames(150);
    const std::string line = "print \"EEEE eeee LLLL\"";
    int keystroke = 0;
    for (char c : line) {
        const bool shifted = c == '"' || (c >= 'A' && c <= 'Z');
        const uint16_t code = c == '"' ? 222 : uint16_t(std::toupper(uint8_t(c)));
        const uint16_t shiftState = shifted ? shiftStateShift : noShift;
        if (shifted) ApplyKeyEvent(true, 16, shiftState);
        ApplyTypedKeyEvent(true, code, char32_t(c), shiftState);
        const int down = 2 + keystroke++ % 2;
        RunFrames(down);
        if (shifted) ApplyKeyEvent(false, 16, noShift);
        ApplyTypedKeyEvent(false, code, 0, noShift);
        RunFrames(5 - down);
    }
    RunFrames(25);
    EXPECT_EQ(ScreenText()[23].substr(0, line.size()), line) << JoinedText();
}

TEST_F(BootTest, FlashingTextSwapsInkAndPaperEveryTwentyFiveFrames) {
    RunFrames(150);
    for (char key : std::string("PRINT FLASH 1"))
        Type(uint16_t(key));
    Type(keySemicolon);
    for (char key : std::string("42"))
        Type(uint16_t(key));
    Type(keyEnter);
    RunFrames(10);
    ASSERT_EQ(ScreenText()[0].substr(0, 2), "42") << JoinedText();
    const int flashing = 1; // the 2, top line
    ASSERT_TRUE(memory.banks[5][0x1800 + flashing] & 0x80);

    struct Frame {
        int32_t number;
        bool phase;
        std::vector<uint8_t> pixels;
    };
    std::vector<Frame> frames;
    everyFrame = [&] {
        frames.push_back({frameClock.frameCounter, screen.flashInverted, CellPixels(flashing)});
    };
    RunFrames(60);
    everyFrame = nullptr;

    int flips = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const Frame &before = frames[i - 1], &after = frames[i];
        bool flipped = after.phase != before.phase;
        EXPECT_EQ(flipped, after.number % 25 == 0) << "frame " << after.number;
        if (!flipped) {
            EXPECT_EQ(after.pixels, before.pixels) << "frame " << after.number;
            continue;
        }
        ++flips;
        // Ink and paper trade places in every pixel of the cell.
        uint8_t a = before.pixels[0], b = a;
        for (uint8_t pixel : before.pixels)
            if (pixel != a) b = pixel;
        ASSERT_NE(a, b) << "the cell shows one colour only";
        for (size_t p = 0; p < before.pixels.size(); ++p)
            EXPECT_EQ(after.pixels[p], before.pixels[p] == a ? b : a) << "pixel " << p;
    }
    // Two or three in 60 frames, by where the frame count stood when they began.
    EXPECT_GE(flips, 2);
}

// Exact hardware timing: contended memory, the interrupt while INT is active, the real bus
// cycles. The ROM still boots and its interpreter runs a typed line.
TEST_F(BootTest, BootsAndRunsALineWithExactHardwareTiming) {
    hardware.exact = true;
    RunFrames(150);
    EXPECT_NE(ScreenMemoryText().find("1981 Nine Tiles Networks Ltd"), std::string::npos)
        << ScreenMemoryText();
    for (char key : std::string("PRINT 6"))
        Type(uint16_t(key));
    Type(keypadMultiply);
    Type('7');
    Type(keyEnter);
    RunFrames(25);
    const std::string text = ScreenMemoryText();
    EXPECT_EQ(text.substr(0, 3), "42 ") << text;
    EXPECT_NE(text.find("OK, 0:1"), std::string::npos) << text;
    EXPECT_TRUE(TestPlatform().messages.empty());
}
