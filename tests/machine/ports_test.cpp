/*
 * Checks how the emulated machine decodes port reads and writes. Even addresses lead to the
 * keyboard, border and beeper; certain odd ones lead to memory paging and the AY sound chip. The
 * tests write with PortOut, then read back with PortIn or look at the global state behind it. That
 * state starts as a 48K with paging disabled, so tests of paging or AY writes call UseMachine128
 * first.
 */
#include "machine_state.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class PortsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetMachineState(); }
};

// Counts the marked cells of the dirty map, 192 lines of 32 columns, so a fully marked screen
// gives 6144.
int MarkedCells() {
    int count = 0;
    for (const auto& line : screen.dirty)
        for (int column = 0; column < 32; ++column)
            count += line[column];
    return count;
}
} // namespace

TEST_F(PortsTest, EvenPortsSelectHalfRowsByTheLowAddressLines) {
    keyboard.rows = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xBE, 0xBD, 0x7F};
    struct Case {
        uint16_t port;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {0xFEFE, 0xFE},        // A8: CAPS SHIFT row
        {0xFDFE, 0xFD},        // A9
        {0xFBFE, 0xFB},        // A10
        {0xF7FE, 0xF7},        // A11
        {0xEFFE, 0xEF},        // A12
        {0xDFFE, 0xBE},        // A13
        {0xBFFE, 0xBD},        // A14
        {0x7FFE, 0x7F},        // A15
        {0xFFFE, 0xFF},        // no line low
        {0xFCFE, 0xFE & 0xFD}, // two half-rows together
        {0x00FE, 0x20},        // all eight
        {0x7F00, 0x7F},        // the low byte plays no part on an even port
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortIn(c.port), c.expected) << std::hex << c.port;

    ReleaseAllKeys();
    EXPECT_EQ(PortIn(0x00FE), 0xFF);
}

// Runs on the 48K state on purpose: reading the selected register works although paging is
// disabled, while AY writes are ignored then. The data port 0xBFFD reads as 0.
TEST_F(PortsTest, OddPortsReadOnlyTheSelectedAYRegister) {
    ay.registers[3] = 0x5A;
    ay.selected = 3;
    EXPECT_EQ(PortIn(0xFFFD), 0x5A);
    EXPECT_EQ(PortIn(0xBFFD), 0);
    EXPECT_EQ(PortIn(0x001F), 0);
    EXPECT_EQ(PortIn(0x7FFD), 0);
    EXPECT_EQ(PortIn(0xFFFF), 0);
}

TEST_F(PortsTest, EvenPortWritesSetBorderAndBeeper) {
    RecordingPlatform& platform = TestPlatform();
    // 0x12 is binary 0001 0010: the low three bits give border 2, and bit 4 raises the beeper to
    // level 31.
    PortOut(0x00FE, 0x12);
    EXPECT_EQ(platform.backgroundColour, borderColours[2]);
    EXPECT_EQ(beeper.level, 31);

    PortOut(0x7FFC, 0x07); // even, whatever the other bits
    EXPECT_EQ(platform.backgroundColour, borderColours[7]);
    EXPECT_EQ(beeper.level, 0);

    // Bit 3 and bits 5..7 reach neither the border nor the beeper.
    int changes = platform.backgroundChanges;
    // 0xE9 has border 1 and bit 4 clear, 0x19 below the same border with bit 4 set: only the
    // beeper may react to the second write.
    PortOut(0x00FE, 0xE9);
    EXPECT_EQ(platform.backgroundChanges, changes + 1);
    EXPECT_EQ(platform.backgroundColour, borderColours[1]);
    EXPECT_EQ(beeper.level, 0);
    PortOut(0x00FE, 0x19);
    EXPECT_EQ(platform.backgroundChanges, changes + 1) << "same border must not touch the window";
    EXPECT_EQ(beeper.level, 31);
}

TEST_F(PortsTest, PagingRegisterMapsRAMAndROMAndRemembersTheValue) {
    UseMachine128();
    // 0x17 is binary 0001 0111: the low three bits put bank 7 in slot 3, bit 4 selects ROM bank 9
    // for slots 0 and 4, and bit 3 is clear, so the screen stays in bank 5 and nothing is marked.
    PortOut(0x7FFD, 0x17);
    EXPECT_EQ(paging.slotBank[3], 7);
    EXPECT_EQ(paging.slotBank[0], 9);
    EXPECT_EQ(paging.slotBank[4], 9);
    EXPECT_EQ(paging.slotBank[1], 5);
    EXPECT_EQ(paging.slotBank[2], 2);
    EXPECT_EQ(paging.screenBank, 5);
    EXPECT_EQ(paging.last7FFD, 0x17);
    EXPECT_FALSE(screen.changed);

    PortOut(0x7FFD, 0xC3); // bits 6 and 7 are only stored
    EXPECT_EQ(paging.slotBank[3], 3);
    EXPECT_EQ(paging.slotBank[0], 8);
    EXPECT_EQ(paging.slotBank[4], 8);
    EXPECT_EQ(paging.last7FFD, 0xC3);
    EXPECT_TRUE(paging.enabled);

    // Near misses of the paging port do nothing.
    PortOut(0x7FFF, 0x05);
    // Had one of these writes been taken for paging, 0x05 would have put bank 5 in slot 3.
    PortOut(0xFFFF, 0x05);
    PortOut(0x3FFD, 0x05);
    EXPECT_EQ(paging.slotBank[3], 3);
    EXPECT_EQ(paging.last7FFD, 0xC3);
}

TEST_F(PortsTest, SecondScreenSwitchMarksEverythingOnlyOnChange) {
    UseMachine128();
    PortOut(0x7FFD, 0x08);
    EXPECT_EQ(paging.screenBank, 7);
    EXPECT_EQ(MarkedCells(), 192 * 32);
    EXPECT_TRUE(screen.changed);

    for (auto& line : screen.dirty)
        line.fill(false);
    // The marks are wiped by hand so that the repeated write below, which leaves the screen bank
    // at 7, has to show that it adds none.
    screen.changed = false;
    PortOut(0x7FFD, 0x08);
    EXPECT_EQ(MarkedCells(), 0);
    EXPECT_FALSE(screen.changed);

    PortOut(0x7FFD, 0x00);
    EXPECT_EQ(paging.screenBank, 5);
    EXPECT_EQ(MarkedCells(), 192 * 32);
}

TEST_F(PortsTest, LockBitIgnoresEveryOddPortUntilTheNextSelection) {
    UseMachine128();
    // Selects AY register 2 before the lock, so that the later attempt to select 7 can be seen to
    // fail.
    PortOut(0xFFFD, 0x02);
    // Bit 5 clears paging.enabled, but the value itself is still stored. The same flag guards the
    // AY ports, so they fall silent too.
    PortOut(0x7FFD, 0x20);
    EXPECT_FALSE(paging.enabled);
    EXPECT_EQ(paging.last7FFD, 0x20);

    PortOut(0x7FFD, 0x01);
    EXPECT_EQ(paging.slotBank[3], 0);
    EXPECT_EQ(paging.last7FFD, 0x20);
    PortOut(0xFFFD, 0x07);
    EXPECT_EQ(ay.selected, 2);
    // Even ports still work.
    PortOut(0x00FE, 0x10);
    EXPECT_EQ(beeper.level, 31);
}

TEST_F(PortsTest, The48KIgnoresPagingAndAYPorts) {
    // On a 128 this value would map bank 7, ROM bank 9 and the second screen, so each check below
    // would notice it.
    PortOut(0x7FFD, 0x1F);
    PortOut(0xFFFD, 0x05);
    PortOut(0xBFFD, 0x55);
    const uint8_t map48[5] = {8, 5, 1, 2, 8};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(paging.slotBank[slot], map48[slot]);
    EXPECT_EQ(paging.screenBank, 5);
    EXPECT_EQ(paging.last7FFD, 0);
    EXPECT_EQ(ay.selected, 0);
}

TEST_F(PortsTest, AYSelectPortKeepsTheLowFourBits) {
    UseMachine128();
    // 0x1E is binary 0001 1110; without its upper half it is 14.
    PortOut(0xFFFD, 0x1E);
    EXPECT_EQ(ay.selected, 14);
    PortOut(0xFFFC, 0x03); // even: the border, not the AY
    PortOut(0xFFFF, 0x03);
    EXPECT_EQ(ay.selected, 14);
}

TEST_F(PortsTest, AYDataPortsWriteTheSelectedRegister) {
    UseMachine128();
    // The register has to be selected before its data is written, and it is read back through the
    // select port, not the data port.
    PortOut(0xFFFD, 0x07);
    PortOut(0xBFFD, 0x38);
    EXPECT_EQ(ay.registers[7], 0x38);
    EXPECT_EQ(PortIn(0xFFFD), 0x38);
    PortOut(0xFFFD, 0x08);
    PortOut(0xBEFD, 0x0C); // the second data port address
    EXPECT_EQ(ay.registers[8], 0x0C);
    EXPECT_EQ(PortIn(0xFFFD), 0x0C);
    // Register 9 is selected so that a stray write from the next two ports would land where the
    // check looks.
    PortOut(0xFFFD, 0x09);
    PortOut(0xBFFC, 0x0A); // even: the border, not the AY
    PortOut(0x3FFD, 0x0A);
    EXPECT_NE(ay.registers[9], 0x0A);
}
