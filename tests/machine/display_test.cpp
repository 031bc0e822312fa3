/*
 * Checks how writes to screen memory become pixels in the window. A write marks cells in
 * screen.dirty, RefreshScreen decodes the marked bytes into screen.pixelBuffer and hands one
 * rectangle to the platform, and the recording platform keeps that blit for the test to inspect.
 * Tests that store into memory.banks directly go round the marking, so they call MarkScreenWrite
 * or ToggleFlash before refreshing. The last tests cover window sizes and colour tables. The
 * machine state, marks and platform are globals shared by the tests.
 */
#include "machine_state.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {
class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetMachineState(); }
};

using Cell = std::pair<int, int>; // line, column

// Reads the 32 cell flags of each line and leaves out the line's summary flag, which
// LineMarksMatchCells checks separately.
std::set<Cell> MarkedCells() {
    std::set<Cell> cells;
    for (int line = 0; line < 192; ++line)
        for (int column = 0; column < 32; ++column)
            if (screen.dirty[line][column]) cells.insert({line, column});
    return cells;
}

// Each row of screen.dirty also holds a summary flag at screenLineMark, which must be true exactly
// when at least one of the row's 32 cells is marked.
bool LineMarksMatchCells() {
    for (int line = 0; line < 192; ++line) {
        bool any = false;
        for (int column = 0; column < 32; ++column)
            any = any || screen.dirty[line][column];
        if (any != screen.dirty[line][screenLineMark]) return false;
    }
    return true;
}

// The buffer holds one colour index per pixel, 256 to a line, whatever the display scale.
uint8_t Pixel(int line, int x) {
    return screen.pixelBuffer[line * 256 + x];
}
} // namespace

TEST_F(DisplayTest, ScreenAddressTableFollowsTheThirdsAndCharacterRows) {
    struct Case {
        int line, column, offset;
    };
    const std::vector<Case> cases = {{0, 0, 0x0000},   {1, 0, 0x0100},   {7, 0, 0x0700},
                                     {8, 0, 0x0020},   {63, 0, 0x07E0},  {64, 0, 0x0800},
                                     {128, 0, 0x1000}, {100, 5, 0x0C85}, {191, 31, 0x17FF}};
    for (const Case& c : cases)
        EXPECT_EQ(screenAddrTable[c.line][c.column], c.offset) << c.line << "," << c.column;
}

TEST_F(DisplayTest, ScreenWritesMarkTheirCells) {
    struct Case {
        uint32_t address;
        std::set<Cell> cells;
    };
    const std::vector<Case> cases = {
        {0x4000, {{0, 0}}},
        {0x4100, {{1, 0}}},
        {0x4020, {{8, 0}}},
        {0x4800, {{64, 0}}},
        {0x57FF, {{191, 31}}},
        {0x4C85, {{100, 5}}},
        {0x5800, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {0x5AFF,
         {{184, 31}, {185, 31}, {186, 31}, {187, 31}, {188, 31}, {189, 31}, {190, 31}, {191, 31}}},
    };
    for (const Case& c : cases) {
        // Filling the whole row clears its summary flag along with the cells; marks left from the
        // case before would otherwise show up in this one.
        for (auto& line : screen.dirty)
            line.fill(false);
        screen.changed = false;
        WriteByte(c.address, 0xFF);
        EXPECT_EQ(MarkedCells(), c.cells) << std::hex << c.address;
        EXPECT_TRUE(LineMarksMatchCells()) << std::hex << c.address;
        EXPECT_TRUE(screen.changed);
    }
}

TEST_F(DisplayTest, AttributesGiveInkPaperBrightAndFlashPhase) {
    struct Case {
        uint8_t attribute;
        bool flashPhase;
        uint8_t ink, paper;
    };
    // Bits 0-2 are ink, bits 3-5 paper, bit 6 adds 8 to both, and bit 7 swaps them while the flash
    // phase is inverted. So 0xC1 has ink 9 and paper 8, and shows as 8 on 9 when inverted.
    const std::vector<Case> cases = {
        {0x47, false, 15, 8}, // bright white on black
        {0x07, false, 7, 0},  {0x38, false, 0, 7}, {0x56, false, 14, 10}, {0x81, false, 1, 0},
        {0x81, true, 0, 1},   {0xC1, true, 8, 9},  {0x01, true, 1, 0}, // no flash bit: the phase
                                                                       // does not matter
    };
    for (const Case& c : cases) {
        memory.banks[5][0x0000] = 0xA5; // line 0, column 0
        memory.banks[5][0x1800] = c.attribute;
        screen.flashInverted = c.flashPhase;
        MarkScreenWrite(0x4000);
        RefreshScreen();
        const uint8_t pattern[8] = {c.ink, c.paper, c.ink, c.paper, c.paper, c.ink, c.paper, c.ink};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Pixel(0, i), pattern[i]) << std::hex << int(c.attribute) << " pixel " << i;
    }
}

TEST_F(DisplayTest, RefreshBlitsExactlyTheEnclosingRectangle) {
    RecordingPlatform& platform = TestPlatform();
    displayScaleX = 2;
    displayScaleY = 3;
    // A cell inside the rectangle that is not marked keeps its old pixels.
    screen.pixelBuffer[50 * 256 + 10 * 8] = 13;
    // Changed without a mark, so the 13 in the buffer survives only if the refresh skips unmarked
    // cells, even those inside the blitted rectangle.
    memory.banks[5][screenAddrTable[50][10]] = 0xFF;
    memory.banks[5][0x1800 + 1 * 32 + 3] = 0x07; // character row 1
    memory.banks[5][screenAddrTable[10][3]] = 0x80;
    MarkScreenWrite(0x4000 + screenAddrTable[10][3]);
    MarkScreenWrite(0x4000 + screenAddrTable[100][20]);
    RefreshScreen();

    ASSERT_EQ(platform.blits.size(), 1u);
    const RecordingPlatform::Blit& blit = platform.blits[0];
    EXPECT_EQ(blit.sourceX, 3 * 8);
    EXPECT_EQ(blit.sourceY, 10);
    EXPECT_EQ(blit.sourceWidth, 18 * 8);
    EXPECT_EQ(blit.sourceHeight, 91);
    EXPECT_EQ(blit.scaleX, 2);
    EXPECT_EQ(blit.scaleY, 3);
    EXPECT_EQ(Pixel(10, 24), 7);
    EXPECT_EQ(Pixel(50, 80), 13);
    EXPECT_EQ(platform.picture[10 * 256 + 24], 7);
    EXPECT_TRUE(MarkedCells().empty());
    EXPECT_TRUE(LineMarksMatchCells());
    EXPECT_FALSE(screen.changed);

    // Nothing marked: no blit at all.
    RefreshScreen();
    EXPECT_EQ(platform.blits.size(), 1u);
}

TEST_F(DisplayTest, RefreshDecodesEveryMarkedByteAndNoOther) {
    struct Case {
        int line;
        std::vector<int> columns;
        int minColumn, maxColumn;
    };
    const std::vector<Case> cases = {
        {0, {0}, 0, 0},        {5, {7, 8}, 7, 8},         {191, {31}, 31, 31},
        {64, {9, 14}, 9, 14},  {100, {1, 23, 30}, 1, 30}, {13, {15, 16, 24, 31}, 15, 31},
        {140, {0, 31}, 0, 31},
    };
    RecordingPlatform& platform = TestPlatform();
    for (const Case& c : cases) {
        // 0xEE is no colour index (they run from 0 to 15), so a pixel still holding it was not
        // decoded.
        screen.pixelBuffer.fill(0xEE);
        platform.blits.clear();
        for (int column = 0; column < 32; ++column) {
            // Every column gets its own bitmap and attribute, so a byte decoded from the wrong
            // column is noticed. Column 23 holds bitmap 0x97 with ink 7 and paper 2.
            memory.banks[5][screenAddrTable[c.line][column]] = uint8_t(0x80 | column);
            memory.banks[5][0x1800 + (c.line / 8) * 32 + column] = uint8_t(column & 0x3F);
        }
        for (int column : c.columns)
            MarkScreenWrite(0x4000 + screenAddrTable[c.line][column]);
        RefreshScreen();

        ASSERT_EQ(platform.blits.size(), 1u) << "line " << c.line;
        EXPECT_EQ(platform.blits[0].sourceX, c.minColumn * 8) << "line " << c.line;
        EXPECT_EQ(platform.blits[0].sourceWidth, (c.maxColumn - c.minColumn + 1) * 8);
        EXPECT_EQ(platform.blits[0].sourceY, c.line);
        EXPECT_EQ(platform.blits[0].sourceHeight, 1);
        for (int column = 0; column < 32; ++column) {
            bool marked = std::find(c.columns.begin(), c.columns.end(), column) != c.columns.end();
            uint8_t ink = column & 7, paper = (column >> 3) & 7;
            for (int i = 0; i < 8; ++i) {
                uint8_t expected = !marked ? 0xEE : ((0x80 | column) & (0x80 >> i)) ? ink : paper;
                EXPECT_EQ(Pixel(c.line, column * 8 + i), expected)
                    << "line " << c.line << " column " << column << " pixel " << i;
            }
        }
        EXPECT_TRUE(MarkedCells().empty());
        EXPECT_TRUE(LineMarksMatchCells());
    }
}

TEST_F(DisplayTest, FlashToggleMarksOnlyFlashingCellsOfTheShownBank) {
    memory.banks[5][0x1800 + 2 * 32 + 7] = 0x80; // ignored while bank 7 is shown
    memory.banks[7][0x1800 + 5 * 32 + 9] = 0x87;
    memory.banks[7][screenAddrTable[40][9]] = 0xF0;
    paging.screenBank = 7;
    ToggleFlash();
    EXPECT_TRUE(screen.flashInverted);
    std::set<Cell> expected;
    for (int line = 40; line < 48; ++line)
        expected.insert({line, 9});
    EXPECT_EQ(MarkedCells(), expected);
    EXPECT_TRUE(LineMarksMatchCells());

    RefreshScreen();
    EXPECT_EQ(Pixel(40, 72), 0); // set pixel, ink and paper swapped
    EXPECT_EQ(Pixel(40, 79), 7);

    // Without flashing attributes only the phase changes.
    paging.screenBank = 5;
    // Bank 5 is shown now, so its flashing attribute from the start of the test has to go before
    // the toggle can find nothing to mark.
    memory.banks[5][0x1800 + 2 * 32 + 7] = 0x00;
    ToggleFlash();
    EXPECT_FALSE(screen.flashInverted);
    EXPECT_TRUE(MarkedCells().empty());
    EXPECT_FALSE(screen.changed);
}

TEST_F(DisplayTest, SecondScreenWritesMarkThroughTheScreenWindow) {
    // ROM bank 8 at the bottom, then banks 5, 2 and 7; the fifth entry repeats slot 0.
    const uint8_t map128[5] = {8, 5, 2, 7, 8};
    std::memcpy(paging.slotBank, map128, sizeof paging.slotBank);
    paging.screenBank = 7;
    WriteByte(0x4000, 0xFF); // bank 5 is not shown now
    EXPECT_TRUE(MarkedCells().empty());
    // 0xD800 is 0x1800 into slot 3, the first attribute of bank 7, so the top eight lines of
    // column 0 are marked.
    WriteByte(0xD800, 0x47);
    std::set<Cell> expected;
    for (int line = 0; line < 8; ++line)
        expected.insert({line, 0});
    EXPECT_EQ(MarkedCells(), expected);
    // Bank 7 in slot 3 while bank 5 is shown: nothing to redraw.
    paging.screenBank = 5;
    for (auto& line : screen.dirty)
        line.fill(false);
    WriteByte(0xC000, 0xFF);
    EXPECT_TRUE(MarkedCells().empty());
    // The shown bank paged into slot 3 is written through there too.
    paging.slotBank[3] = 5;
    WriteByte(0xC000 + 0x0100 + 4, 0xFF);
    EXPECT_EQ(MarkedCells(), (std::set<Cell>{{1, 4}}));
}

TEST_F(DisplayTest, DisplaySizeSetsScaleWindowPictureAndSettings) {
    RecordingPlatform& platform = TestPlatform();
    SetDisplaySize(512, 384);
    EXPECT_EQ(displayScaleX, 2);
    EXPECT_EQ(displayScaleY, 2);
    // The border takes 12 pixels on each side across, and 28 in all down, at any scale.
    EXPECT_EQ(platform.clientWidth, 512 + 24);
    EXPECT_EQ(platform.clientHeight, 384 + 28);
    EXPECT_EQ(platform.pictureWidth, 512);
    EXPECT_EQ(platform.pictureHeight, 384);
    EXPECT_EQ(platform.settings[std::make_tuple("Pelk", "Mirelt", "DisplayWidth")], "512");
    EXPECT_EQ(platform.settings[std::make_tuple("Pelk", "Mirelt", "DisplayHeight")], "384");
    EXPECT_EQ(MarkedCells().size(), 192u * 32);
    EXPECT_TRUE(screen.changed);

    SetDisplaySize(768, 192);
    EXPECT_EQ(displayScaleX, 3);
    EXPECT_EQ(displayScaleY, 1);
    EXPECT_EQ(platform.clientWidth, 768 + 24);
    EXPECT_EQ(platform.clientHeight, 192 + 28);

    // A size the dialog never offers keeps scale and window, but is stored and shown.
    SetDisplaySize(300, 576);
    // Width and height are judged separately: 300 leaves the horizontal scale at the 3 set by 768,
    // while 576 is 3 x 192 and sets the vertical one.
    EXPECT_EQ(displayScaleX, 3);
    EXPECT_EQ(displayScaleY, 3);
    EXPECT_EQ(platform.clientWidth, 768 + 24);
    EXPECT_EQ(platform.clientHeight, 576 + 28);
    EXPECT_EQ(platform.pictureWidth, 300);
    EXPECT_EQ(displayWidth, 300);
    EXPECT_EQ(platform.settings[std::make_tuple("Pelk", "Mirelt", "DisplayWidth")], "300");
}

TEST_F(DisplayTest, PaletteAndBorderColours) {
    EXPECT_EQ(paletteColours[0], 0u);
    // Red is in the lowest byte, then green, then blue. In the index, bit 0 is blue, bit 1 red and
    // bit 2 green, and adding 8 raises 192 to 255.
    EXPECT_EQ(paletteColours[1], 192u * 65536);
    EXPECT_EQ(paletteColours[2], 192u);
    EXPECT_EQ(paletteColours[4], 192u * 256);
    EXPECT_EQ(paletteColours[7], 0xC0C0C0u);
    EXPECT_EQ(paletteColours[8], 0u);
    EXPECT_EQ(paletteColours[11], 255u + 255u * 65536);
    EXPECT_EQ(paletteColours[14], 255u + 255u * 256);
    EXPECT_EQ(paletteColours[15], 0xFFFFFFu);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(borderColours[i], paletteColours[i]);
        EXPECT_EQ(BorderIndexFromColour(borderColours[i]), i);
    }
    // An unknown colour gives 0, the same answer as black, so callers cannot tell the two apart.
    EXPECT_EQ(BorderIndexFromColour(0xFFFFFF), 0); // bright white is no border colour
    EXPECT_EQ(BorderIndexFromColour(0x123456), 0);
}
