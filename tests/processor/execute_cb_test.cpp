/*
 * Steps CB-prefixed shifts, rotates and bit operations and checks the result, the flags and, for
 * most, the T-states. Each test writes its instructions in a row from 0x8000 and lets PC run on,
 * so a step starts with the registers and flags the one before left.
 */
#include "cpu_fixture.h"
#include "spectrum/frame_loop.h"

namespace {
class ExecuteCbTest : public CpuTest {};
} // namespace

TEST_F(ExecuteCbTest, SllSetsBitZeroInRegistersAndMemory) {
    Poke(0x8000, {0xCB, 0x37, 0xCB, 0x36});
    cpu.a = 0x80;
    EXPECT_EQ(StepInstruction(), 8);
    // 0x80 shifted left is 0x00, and the 1 put into bit 0 keeps Z clear.
    EXPECT_EQ(cpu.a, 0x01);
    EXPECT_TRUE(cpu.flagC);
    EXPECT_FALSE(cpu.flagZ);

    cpu.hl = 0x9000;
    Poke(0x9000, {0x41});
    EXPECT_EQ(StepInstruction(), 15);
    EXPECT_EQ(ReadByte(0x9000), 0x83);
    EXPECT_FALSE(cpu.flagC);
}

TEST_F(ExecuteCbTest, BitResAndSetOnMemory) {
    // BIT 0,(HL); BIT 7,(HL); RES 0,(HL); SET 7,(HL)
    Poke(0x8000, {0xCB, 0x46, 0xCB, 0x7E, 0xCB, 0x86, 0xCB, 0xFE});
    Poke(0x9000, {0xA9});
    cpu.hl = 0x9000;
    EXPECT_EQ(StepInstruction(), 12);
    EXPECT_EQ(ReadByte(0x9000), 0xA9);
    EXPECT_EQ(GetFlagsByte(), 0x38); // bit set: 5, H and 3 from the byte

    Poke(0x9000, {0x28});
    EXPECT_EQ(StepInstruction(), 12);
    EXPECT_EQ(GetFlagsByte(), 0x7C); // bit clear: Z and PV, 5 and 3 still from the byte

    // Every flag but bits 5 and 3, so a change by RES or SET would show.
    SetFlagsByte(0xD7);
    Poke(0x9000, {0x29});
    EXPECT_EQ(StepInstruction(), 15);
    EXPECT_EQ(ReadByte(0x9000), 0x28);
    EXPECT_EQ(StepInstruction(), 15);
    EXPECT_EQ(ReadByte(0x9000), 0xA8);
    EXPECT_EQ(GetFlagsByte(), 0xD7);
}

TEST_F(ExecuteCbTest, HalfRegistersChangeOnlyTheirByte) {
    Poke(0x8000, {0xCB, 0x14, 0xCB, 0x1D}); // RL H; RR L
    cpu.hl = 0x8001;
    StepInstruction();
    EXPECT_EQ(cpu.hl, 0x0001);
    EXPECT_TRUE(cpu.flagC);
    StepInstruction();
    // The carry from RL H enters L at bit 7, while L's old bit 0 becomes the new carry.
    EXPECT_EQ(cpu.hl, 0x0080);
    EXPECT_TRUE(cpu.flagC);
}

TEST_F(ExecuteCbTest, ShiftOfReadOnlyMemoryKeepsTheByteButSetsTheFlags) {
    Poke(0x8000, {0xCB, 0x06}); // RLC (HL)
    Poke(0x0000, {0x80});
    cpu.hl = 0x0000;
    EXPECT_EQ(StepInstruction(), 15);
    EXPECT_EQ(ReadByte(0x0000), 0x80);
    // The flags describe the rotated value 0x01, not the 0x80 that stays in memory.
    EXPECT_EQ(GetFlagsByte(), 0x01);
}
