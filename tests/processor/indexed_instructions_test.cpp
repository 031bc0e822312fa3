// DD/FD instructions: which register or half each form touches, the (IX+d) addressing.
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

namespace {

class IndexedInstructionTest : public PrefixedTest {
  protected:
    // Distinct values everywhere, so that a wrong operand or destination shows.
    static void SetDistinctRegisters() {
        cpu.a = 0x0A;
        cpu.b = 0x0B;
        cpu.c = 0x0C;
        cpu.de = 0x0D0E;
        cpu.hl = 0x4142;
        cpu.ix = 0x9A20;
        cpu.iy = 0x7777;
    }
};

TEST_F(IndexedInstructionTest, RegisterFormsOnTheIndexHalves) {
    struct Case {
        uint8_t op;
        uint8_t a, b, c;
        uint16_t de, ix;
    } cases[] = {
        {0x44, 0x0A, 0x9A, 0x0C, 0x0D0E, 0x9A20}, // LD B,IXh
        {0x4C, 0x0A, 0x0B, 0x9A, 0x0D0E, 0x9A20}, // LD C,IXh
        {0x54, 0x0A, 0x0B, 0x0C, 0x9A0E, 0x9A20}, // LD D,IXh
        {0x5C, 0x0A, 0x0B, 0x0C, 0x0D9A, 0x9A20}, // LD E,IXh
        {0x7C, 0x9A, 0x0B, 0x0C, 0x0D0E, 0x9A20}, // LD A,IXh
        {0x45, 0x0A, 0x20, 0x0C, 0x0D0E, 0x9A20}, // LD B,IXl
        {0x4D, 0x0A, 0x0B, 0x20, 0x0D0E, 0x9A20}, // LD C,IXl
        {0x55, 0x0A, 0x0B, 0x0C, 0x200E, 0x9A20}, // LD D,IXl
        {0x5D, 0x0A, 0x0B, 0x0C, 0x0D20, 0x9A20}, // LD E,IXl
        {0x7D, 0x20, 0x0B, 0x0C, 0x0D0E, 0x9A20}, // LD A,IXl
        {0x60, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x0B20}, // LD IXh,B
        {0x61, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x0C20}, // LD IXh,C
        {0x62, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x0D20}, // LD IXh,D
        {0x63, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x0E20}, // LD IXh,E
        {0x64, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A20}, // LD IXh,IXh
        {0x65, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x2020}, // LD IXh,IXl
        {0x67, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x0A20}, // LD IXh,A
        {0x68, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A0B}, // LD IXl,B
        {0x69, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A0C}, // LD IXl,C
        {0x6A, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A0D}, // LD IXl,D
        {0x6B, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A0E}, // LD IXl,E
        {0x6C, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A9A}, // LD IXl,IXh
        {0x6D, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A20}, // LD IXl,IXl
        {0x6F, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A0A}, // LD IXl,A
        {0x26, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x5520}, // LD IXh,n
        {0x2E, 0x0A, 0x0B, 0x0C, 0x0D0E, 0x9A55}, // LD IXl,n
    };
    for (const Case& c : cases) {
        SetUp();
        SetDistinctRegisters();
        SetFlagsByte(0xD7);
        Place({0xDD, c.op, 0x55});
        StepInstruction();
        CpuState got = CpuState::Capture();
        EXPECT_EQ(got.a, c.a) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.b, c.b) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.c, c.c) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.de, c.de) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.ix, c.ix) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.hl, 0x4142) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(got.iy, 0x7777);
        EXPECT_EQ(got.f, 0xD7); // loads change no flag
    }
}

TEST_F(IndexedInstructionTest, ArithmeticTakesIXhIXlOrTheIndexedByte) {
    // A = 0x31, IXh = 0x10, IXl = 0x03, (IX+5) = 0x05, carry set.
    struct Case {
        uint8_t op, a;
    } cases[] = {
        {0x84, 0x41}, {0x85, 0x34}, {0x86, 0x36}, // ADD
        {0x8C, 0x42}, {0x8D, 0x35}, {0x8E, 0x37}, // ADC
        {0x94, 0x21}, {0x95, 0x2E}, {0x96, 0x2C}, // SUB
        {0x9C, 0x20}, {0x9D, 0x2D}, {0x9E, 0x2B}, // SBC
        {0xA4, 0x10}, {0xA5, 0x01}, {0xA6, 0x01}, // AND
        {0xAC, 0x21}, {0xAD, 0x32}, {0xAE, 0x34}, // XOR
        {0xB4, 0x31}, {0xB5, 0x33}, {0xB6, 0x35}, // OR
        {0xBC, 0x31}, {0xBD, 0x31}, {0xBE, 0x31}, // CP leaves A
    };
    for (const Case& c : cases) {
        SetUp();
        cpu.a = 0x31;
        cpu.ix = 0x1003;
        cpu.hl = 0x9999;
        memory.banks[8][0x1008] = 0x05; // (IX+5) lies in ROM, which reads like RAM
        cpu.flagC = true;
        Place({0xDD, c.op, 0x05});
        StepInstruction();
        EXPECT_EQ(cpu.a, c.a) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(cpu.pc, origin + ((c.op & 7) == 6 ? 3 : 2)) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(cpu.ix, 0x1003);
    }
}

TEST_F(IndexedInstructionTest, IndexedLoadsUseTheRealHAndL) {
    SetDistinctRegisters();
    Poke(0x9A1F, {0x66});
    Place({0xDD, 0x66, 0xFF, 0xDD, 0x74, 0x02, 0xDD, 0x6E, 0x00, 0xDD, 0x75, 0x03});
    EXPECT_EQ(StepInstruction(), 19); // LD H,(IX-1)
    EXPECT_EQ(cpu.hl, 0x6642);
    EXPECT_EQ(cpu.ix, 0x9A20);
    EXPECT_EQ(StepInstruction(), 19); // LD (IX+2),H
    EXPECT_EQ(Peek(0x9A22), 0x66);
    Poke(0x9A20, {0x13});
    EXPECT_EQ(StepInstruction(), 19); // LD L,(IX+0)
    EXPECT_EQ(cpu.hl, 0x6613);
    EXPECT_EQ(StepInstruction(), 19); // LD (IX+3),L
    EXPECT_EQ(Peek(0x9A23), 0x13);
}

TEST_F(IndexedInstructionTest, IndexedLoadsAndStoresForEveryRegister) {
    const uint8_t loads[] = {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E};
    const uint8_t stores[] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77};
    for (int i = 0; i < 7; ++i) {
        SetUp();
        SetDistinctRegisters();
        Poke(0x9A30, {0xEE});
        Place({0xDD, loads[i], 0x10, 0xDD, stores[i], 0x11});
        StepInstruction();
        StepInstruction();
        // The loaded register is stored back one byte further on.
        EXPECT_EQ(Peek(0x9A31), 0xEE) << "DD " << std::hex << int(loads[i]);
        const uint8_t regs[] = {cpu.b, cpu.c, GetD(), GetE(), GetH(), GetL(), cpu.a};
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(regs[j] == 0xEE, i == j) << "DD " << std::hex << int(loads[i]) << " " << j;
    }
}

TEST_F(IndexedInstructionTest, LoadImmediateReadsDisplacementFirst) {
    cpu.ix = 0x9000;
    Place({0xDD, 0x36, 0x05, 0xAB});
    EXPECT_EQ(StepInstruction(), 19);
    EXPECT_EQ(Peek(0x9005), 0xAB);
    EXPECT_EQ(cpu.pc, origin + 4);
}

TEST_F(IndexedInstructionTest, DisplacementIsSignedAndWraps) {
    cpu.ix = 0x9000;
    Poke(0x8FFF, {0x41});
    Place({0xDD, 0x34, 0xFF});
    EXPECT_EQ(StepInstruction(), 23);
    EXPECT_EQ(Peek(0x8FFF), 0x42);

    // IX = 0xFFFF with d = 1 is 0x0000: read from ROM, write dropped, flags from the result.
    cpu.ix = 0xFFFF;
    memory.banks[8][0] = 0x80;
    Place({0xDD, 0x35, 0x01});
    EXPECT_EQ(StepInstruction(), 23);
    EXPECT_EQ(memory.banks[8][0], 0x80);
    EXPECT_TRUE(cpu.flagPV && cpu.flagH && cpu.flagN && !cpu.flagS);
}

TEST_F(IndexedInstructionTest, IncrementsKeepTheirFlagRules) {
    cpu.ix = 0xFFFF;
    SetFlagsByte(0x01);
    Place({0xDD, 0x23, 0xDD, 0x24, 0xDD, 0x2D, 0xDD, 0x2B});
    EXPECT_EQ(StepInstruction(), 10); // INC IX: no flag changes
    EXPECT_EQ(cpu.ix, 0x0000);
    EXPECT_EQ(GetFlagsByte(), 0x01);
    EXPECT_EQ(StepInstruction(), 9); // INC IXh keeps carry
    EXPECT_EQ(cpu.ix, 0x0100);
    EXPECT_TRUE(cpu.flagC && !cpu.flagZ);
    EXPECT_EQ(StepInstruction(), 9); // DEC IXl
    EXPECT_EQ(cpu.ix, 0x01FF);
    EXPECT_TRUE(cpu.flagC && cpu.flagN && cpu.flagS && cpu.flagH);
    uint8_t flags = GetFlagsByte();
    EXPECT_EQ(StepInstruction(), 10); // DEC IX
    EXPECT_EQ(cpu.ix, 0x01FE);
    EXPECT_EQ(GetFlagsByte(), flags);
}

TEST_F(IndexedInstructionTest, AddIndexTakesEachPair) {
    struct Case {
        uint8_t op;
        uint16_t ix;
    } cases[] = {{0x09, 0x9A21}, {0x19, 0xA72E}, {0x29, 0x3440}, {0x39, 0x9A30}};
    for (const Case& c : cases) {
        SetUp();
        SetDistinctRegisters();
        SetBC(0x0001);
        cpu.sp = 0x0010;
        Place({0xDD, c.op});
        EXPECT_EQ(StepInstruction(), 15);
        EXPECT_EQ(cpu.ix, c.ix) << "DD " << std::hex << int(c.op);
        EXPECT_EQ(cpu.hl, 0x4142);
        EXPECT_EQ(cpu.flagC, c.op == 0x29);
    }
}

TEST_F(IndexedInstructionTest, WordLoadsStackAndJumps) {
    cpu.sp = 0xC000;
    Poke(0xB000, {0x78, 0x56});
    Place({0xFD, 0x21, 0x34, 0x12, // LD IY,0x1234
           0xFD, 0x22, 0x00, 0xB1, // LD (0xB100),IY
           0xFD, 0x2A, 0x00, 0xB0, // LD IY,(0xB000)
           0xFD, 0xE5,             // PUSH IY
           0xDD, 0xE1,             // POP IX
           0xDD, 0x21, 0xCD, 0xAB, // LD IX,0xABCD
           0xDD, 0xE3,             // EX (SP),IX with (SP) = 0x2211
           0xDD, 0xF9,             // LD SP,IX
           0xFD, 0xE9});           // JP (IY)
    Poke(0xC000, {0x11, 0x22});
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(cpu.iy, 0x1234);
    EXPECT_EQ(cpu.ix, 0x0000);
    EXPECT_EQ(StepInstruction(), 20);
    EXPECT_EQ(Peek(0xB100), 0x34);
    EXPECT_EQ(Peek(0xB101), 0x12);
    EXPECT_EQ(StepInstruction(), 20);
    EXPECT_EQ(cpu.iy, 0x5678);
    EXPECT_EQ(StepInstruction(), 15);
    EXPECT_EQ(cpu.sp, 0xBFFE);
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(cpu.ix, 0x5678);
    EXPECT_EQ(cpu.sp, 0xC000);
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(StepInstruction(), 23);
    EXPECT_EQ(cpu.ix, 0x2211);
    EXPECT_EQ(Peek(0xC000), 0xCD);
    EXPECT_EQ(Peek(0xC001), 0xAB);
    EXPECT_EQ(StepInstruction(), 10);
    EXPECT_EQ(cpu.sp, 0x2211);
    EXPECT_EQ(StepInstruction(), 8);
    EXPECT_EQ(cpu.pc, 0x5678);
    EXPECT_EQ(cpu.hl, 0x0000);
}

} // namespace
