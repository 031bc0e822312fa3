// The 48K machine on Debian's free OpenSE BASIC ROM, driven as a user would: boot, read the
// screen, type a line and read the answer.
#include "machine_state.h"
#include "processor/execute.h"
#include "processor/frame.h"
#include "processor/registers.h"
#include "support/test_platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {
const std::string freeROM = "/usr/share/spectrum-roms/opense.rom";

constexpr uint16_t noShift = 0;
constexpr uint16_t keyEnter = 13, keypadMultiply = 106;

class BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(freeROM)) GTEST_SKIP() << freeROM << " is not installed";
        std::filesystem::copy_file(freeROM, folder.File("spectrum.rom"));
        rom = folder.Read("spectrum.rom");
        RecordingPlatform& platform = TestPlatform();
        platform.programFolder = folder.path;
        platform.onProcessEvents = [this] {
            if (++framesRun >= framesWanted) machineStopRequested = true;
        };

        // Start-up as the program does it, unpaced.
        ResetMachineState();
        BuildParityTable();
        SetDisplaySize(256, 192);
        interruptDelay = 0;
        ResetMachine();
        SelectModel(0);
        MarkAllDirty();
        ReleaseAllKeys();
        nextFrameTime = platform.Milliseconds() + 20;
    }

    void TearDown() override { TestPlatform().onProcessEvents = nullptr; }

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
        uint16_t chars = uint16_t(memBanks[5][0x1C36] | memBanks[5][0x1C37] << 8);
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

    std::string JoinedText() const {
        std::string text;
        for (const std::string& line : ScreenText())
            text += line + "\n";
        return text;
    }

    TempFolder folder;
    std::vector<uint8_t> rom;
    int framesRun = 0, framesWanted = 0;
};
} // namespace

TEST_F(BootTest, BootsToTheCopyrightMessage) {
    RunFrames(150); // three seconds
    EXPECT_TRUE(TestPlatform().messages.empty());
    std::string text = JoinedText();
    EXPECT_NE(text.find("1981 Nine Tiles Networks Ltd"), std::string::npos) << text;
}
