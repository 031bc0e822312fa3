/*
 * Checks the paged memory map through the byte, word, stack and fetch accessors, then a few
 * register helpers. Addresses go through paging.slotBank to a 16K bank, so the tests compare the
 * bank arrays directly to see where an access landed. The memory tests start from the empty 48K
 * map, with bank 8 read-only at 0x0000 and bank 2 at the top. The register tests have no fixture
 * and set up the global state they use themselves.
 */
#include "machine/memory.h"
#include "spectrum/bus.h"
#include "support/machine_48k.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { UseEmpty48KMemory(); }
};
} // namespace

TEST_F(MemoryTest, WordAccessAtTopWrapsIntoTheFirstSlot) {
    memory.banks[2][0x3FFF] = 0x34;
    memory.banks[8][0] = 0x12;
    EXPECT_EQ(ReadWord(0xFFFF), 0x1234);

    WriteWord(0xFFFF, 0xABCD);
    EXPECT_EQ(memory.banks[2][0x3FFF], 0xCD);
    // The high byte 0xAB wrapped to 0x0000, which is read-only in this map, so the old 0x12 stays.
    EXPECT_EQ(memory.banks[8][0], 0x12);

    cpu.sp = 0x0001;
    PushWord<SimplifiedBus>(0x5566);
    EXPECT_EQ(cpu.sp, 0xFFFF);
    EXPECT_EQ(memory.banks[2][0x3FFF], 0x66);

    cpu.sp = 0xFFFF;
    // The push lost its high byte 0x55 at 0x0000 in the same way, so the pop joins the stored 0x66
    // with the 0x12 still there.
    EXPECT_EQ(PopWord<SimplifiedBus>(), 0x1266);
    EXPECT_EQ(cpu.sp, 0x0001);

    cpu.pc = 0xFFFF;
    EXPECT_EQ(FetchByte<SimplifiedBus>(), 0x66);
    EXPECT_EQ(cpu.pc, 0x0000);
    cpu.pc = 0xFFFF;
    FetchWord<SimplifiedBus>();
    EXPECT_EQ(cpu.pc, 0x0001);
}

TEST_F(MemoryTest, FirstSixteenKilobytesAreReadOnly) {
    for (uint32_t address : {0x0000u, 0x1234u, 0x3FFFu})
        WriteByte(address, 0xFF);
    // Scanning the whole bank also catches a write that landed at a wrong offset.
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(memory.banks[8][i], 0);
}

// The +2A/+3 all-RAM maps: RAM at 0x0000, and the shown bank 7 possibly at 0x4000.
TEST_F(MemoryTest, AllRAMMapsWriteSlotZeroAndMarkTheShownBankWhereverItSits) {
    auto clearMarks = [] {
        for (auto& line : screen.dirty)
            line.fill(false);
    };
    auto anyMark = [] {
        for (const auto& line : screen.dirty)
            for (bool mark : line)
                if (mark) return true;
        return false;
    };
    // One bank per 16K slot; the fifth entry repeats the first.
    const uint8_t map[5] = {4, 7, 6, 3, 4};
    std::memcpy(paging.slotBank, map, sizeof paging.slotBank);
    paging.screenBank = 5;
    clearMarks();
    WriteByte(0x1ABC, 0x22);
    WriteWord(0xFFFF, 0x3344); // high byte wraps into the RAM at 0x0000
    WriteByte(0x4000, 0x55);   // bank 7, not shown
    EXPECT_EQ(memory.banks[4][0], 0x33);
    EXPECT_EQ(memory.banks[4][0x1ABC], 0x22);
    EXPECT_EQ(memory.banks[7][0], 0x55);
    EXPECT_FALSE(anyMark());

    paging.screenBank = 7;
    WriteByte(0x4000, 0x66);
    // Offset 0 of the shown bank marks the first cell of the first line.
    EXPECT_TRUE(screen.dirty[0][0]);
    clearMarks();
    WriteByte(0xC000, 0x77); // bank 3 at the top while 7 is shown
    EXPECT_FALSE(anyMark());
}

TEST(RegistersTest, FlagsByteRoundTripsEveryValue) {
    for (int f = 0; f < 256; ++f) {
        SetFlagsByte(uint8_t(f));
        ASSERT_EQ(GetFlagsByte(), f);
    }
    // A round trip alone would still pass with two flags swapped in both directions. 0x28 has just
    // bits 5 and 3 set, which ties those two to their places.
    SetFlagsByte(0x28);
    EXPECT_TRUE(cpu.flag5 && cpu.flag3 && !cpu.flagS && !cpu.flagZ && !cpu.flagH && !cpu.flagPV &&
                !cpu.flagN && !cpu.flagC);
}

TEST(RegistersTest, ParityTableAndIndexedAddress) {
    BuildParityTable();
    for (int i : {0x00, 0x03, 0x81, 0xFF})
        EXPECT_TRUE(parityTable[i]) << i;
    for (int i : {0x01, 0x07, 0x80})
        EXPECT_FALSE(parityTable[i]) << i;

    // The displacement is fetched at PC, so bank 5 is mapped at 0x4000 to hold it. 0xFFF0 + 0x20
    // wraps to 0x0010. The fetch moves PC on, so the second call reads the next byte, where 0x80
    // is -128 and 0x0000 wraps down to 0xFF80.
    paging.slotBank[1] = 5;
    memory.banks[5][0] = 0x20;
    cpu.pc = 0x4000;
    cpu.index = 0xFFF0;
    EXPECT_EQ(IndexedAddress<SimplifiedBus>(), 0x0010);
    memory.banks[5][1] = 0x80;
    cpu.index = 0x0000;
    EXPECT_EQ(IndexedAddress<SimplifiedBus>(), 0xFF80);
}

// Counting moves only the low seven bits of R: after 0x7F they read zero, while bit 7 stays set as
// in rHigh.
TEST(RegistersTest, RefreshCounterKeepsBitSeven) {
    cpu.rHigh = 0x80;
    cpu.rLow = 0x7F;
    ++cpu.rLow;
    EXPECT_EQ(GetR(), 0x80);
}
