// The non-block ED instructions: operand selection, the I and R transfers, interrupt control.
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

namespace {

using EdInstructionTest = PrefixedTest;

TEST_F(EdInstructionTest, SixteenBitArithmeticTakesTheNamedPair) {
    // Bits 4 and 5 of the code select BC, DE, HL or SP. With the carry set, 0x42 gives 0x1000 - 1
    // - 1 = 0x0FFE, 0x62 gives HL - HL - 1 = 0xFFFF, and 0x6A gives 0x1000 + 0x1000 + 1 = 0x2001.
    struct Case {
        uint8_t op;
        uint16_t hl;
    } cases[] = {
        {0x42, 0x0FFE}, {0x52, 0x0FFD}, {0x62, 0xFFFF}, {0x72, 0x0FFB}, // SBC HL,rr with carry
        {0x4A, 0x1002}, {0x5A, 0x1003}, {0x6A, 0x2001}, {0x7A, 0x1005}, // ADC HL,rr with carry
    };
    for (const Case& c : cases) {
        // A fresh setup for each code keeps the registers and flags of the previous one out of the
        // result.
        SetUp();
        cpu.hl = 0x1000;
        SetBC(0x0001);
        cpu.de = 0x0002;
        cpu.sp = 0x0004;
        // An executor that forgot the carry would be off by one, for example 0x0FFF for 0x42.
        cpu.flagC = true;
        Place({0xED, c.op});
        EXPECT_EQ(StepInstruction(), 15);
        EXPECT_EQ(cpu.hl, c.hl) << "ED " << std::hex << int(c.op);
        // Bit 3 is clear in the subtracting codes, and N must be set for just those.
        EXPECT_EQ(cpu.flagN, (c.op & 0x08) == 0) << "ED " << std::hex << int(c.op);
    }
}

TEST_F(EdInstructionTest, SixteenBitLoadsAreLittleEndianForEveryPair) {
    // Stores: LD (nn),BC / DE / HL / SP
    const uint8_t stores[] = {0x43, 0x53, 0x63, 0x73};
    for (int i = 0; i < 4; ++i) {
        SetUp();
        SetBC(0x1122);
        cpu.de = 0x3344;
        cpu.hl = 0x5566;
        cpu.sp = 0x7788;
        // The address operand is itself low byte first: 0x00, 0xC0 means 0xC000.
        Place({0xED, stores[i], 0x00, 0xC0});
        EXPECT_EQ(StepInstruction(), 20);
        const uint16_t expected[] = {0x1122, 0x3344, 0x5566, 0x7788};
        // For BC = 0x1122 this expects 0x22 at 0xC000 and 0x11 at 0xC001. The four pairs hold
        // different values, so storing the wrong one shows.
        EXPECT_EQ(Peek(0xC000), expected[i] & 0xFF);
        EXPECT_EQ(Peek(0xC001), expected[i] >> 8);
        EXPECT_EQ(cpu.pc, origin + 4);
    }
    // Loads: LD BC / DE / HL / SP,(nn)
    const uint8_t loads[] = {0x4B, 0x5B, 0x6B, 0x7B};
    for (int i = 0; i < 4; ++i) {
        SetUp();
        Poke(0xC000, {0xCD, 0xAB});
        Place({0xED, loads[i], 0x00, 0xC0});
        EXPECT_EQ(StepInstruction(), 20);
        const uint16_t got[] = {GetBC(), cpu.de, cpu.hl, cpu.sp};
        EXPECT_EQ(got[i], 0xABCD) << "ED " << std::hex << int(loads[i]);
        // The other three pairs must not have received the value, which catches a load that writes
        // more than its own pair.
        for (int j = 0; j < 4; ++j)
            if (j != i) {
                EXPECT_NE(got[j], 0xABCD);
            }
    }
}

TEST_F(EdInstructionTest, EveryNegCodeNegatesA) {
    for (uint8_t op : {0x44, 0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C}) {
        SetUp();
        // 0x80 is its own negative in eight bits: 0 - 0x80 borrows, which sets C, and overflows,
        // which sets P/V, while A stays 0x80.
        cpu.a = 0x80;
        Place({0xED, op});
        EXPECT_EQ(StepInstruction(), 8);
        EXPECT_EQ(cpu.a, 0x80);
        EXPECT_TRUE(cpu.flagPV && cpu.flagC && cpu.flagN && cpu.flagS)
            << "ED " << std::hex << int(op);
    }
}

TEST_F(EdInstructionTest, RetnAndRetiCopyIff2IntoIff1) {
    for (uint8_t op : {0x45, 0x55, 0x65, 0x75, 0x4D, 0x5D, 0x6D, 0x7D}) {
        for (bool iff2 : {false, true}) {
            SetUp();
            // IFF1 starts as the opposite of IFF2, so leaving out the copy fails for both values.
            cpu.iff1 = !iff2;
            cpu.iff2 = iff2;
            cpu.sp = 0xC000;
            // The return address lies low byte first, so 0x78, 0x56 returns to 0x5678 and SP moves
            // up by two.
            Poke(0xC000, {0x78, 0x56});
            Place({0xED, op});
            EXPECT_EQ(StepInstruction(), 14);
            EXPECT_EQ(cpu.iff1, iff2) << "ED " << std::hex << int(op);
            EXPECT_EQ(cpu.iff2, iff2);
            EXPECT_EQ(cpu.pc, 0x5678);
            EXPECT_EQ(cpu.sp, 0xC002);
        }
    }
}

TEST_F(EdInstructionTest, InterruptModeCodes) {
    struct Case {
        uint8_t op, mode;
    } cases[] = {{0x46, 0}, {0x4E, 0}, {0x66, 0}, {0x6E, 0},
                 {0x56, 1}, {0x76, 1}, {0x5E, 2}, {0x7E, 2}};
    for (const Case& c : cases) {
        SetUp();
        // A mode that no code selects, so an instruction that leaves the mode alone fails even
        // where 0 is expected.
        cpu.im = 7;
        Place({0xED, c.op});
        EXPECT_EQ(StepInstruction(), 8);
        EXPECT_EQ(cpu.im, c.mode) << "ED " << std::hex << int(c.op);
    }
}

TEST_F(EdInstructionTest, LoadRThenReadRCountsBothOpcodeBytes) {
    cpu.a = 0xFF;
    Place({0xED, 0x4F, 0xED, 0x5F});
    SetFlagsByte(0x00);
    EXPECT_EQ(StepInstruction(), 9); // LD R,A: flags unchanged
    // The load comes after its own two opcode bytes were counted, so R holds exactly A.
    EXPECT_EQ(cpu.rLow, 0xFFu);
    EXPECT_EQ(cpu.rHigh, 0xFF);
    EXPECT_EQ(GetFlagsByte(), 0x00);

    // LD A,R copies IFF2 into P/V, which is checked below.
    cpu.iff2 = true;
    EXPECT_EQ(StepInstruction(), 9); // LD A,R
    // Two more opcode bytes take the counter from 0xFF past 0x100 to 0x01. Bit 7 is not counted
    // but kept from the value loaded, so A reads 0x81.
    EXPECT_EQ(cpu.a, 0x81);
    EXPECT_EQ(cpu.rLow, 0x01u);
    EXPECT_TRUE(cpu.flagS && cpu.flagPV && !cpu.flagZ);
}

TEST_F(EdInstructionTest, LoadIAndReadI) {
    cpu.a = 0x00;
    cpu.i = 0x3F;
    cpu.flagC = true;
    Place({0xED, 0x57, 0xED, 0x47});
    EXPECT_EQ(StepInstruction(), 9); // LD A,I
    EXPECT_EQ(cpu.a, 0x3F);
    // Bits 5 and 3 come from the value 0x3F, the carry is kept, and P/V shows that IFF2 is off.
    EXPECT_TRUE(cpu.flag5 && cpu.flag3 && cpu.flagC && !cpu.flagPV);
    uint8_t flags = GetFlagsByte();
    cpu.a = 0x12;
    EXPECT_EQ(StepInstruction(), 9); // LD I,A
    EXPECT_EQ(cpu.i, 0x12);
    EXPECT_EQ(GetFlagsByte(), flags);
}

TEST_F(EdInstructionTest, RotateDigitsThroughMemory) {
    cpu.hl = 0xC000;
    cpu.a = 0x12;
    Poke(0xC000, {0x34});
    Place({0xED, 0x6F, 0xED, 0x67});
    EXPECT_EQ(StepInstruction(), 18); // RLD
    // The digits rotate left through A's low half: memory's 4 moves up, A's 2 fills the gap and
    // memory's 3 goes to A, giving 0x42 and 0x13.
    EXPECT_EQ(Peek(0xC000), 0x42);
    EXPECT_EQ(cpu.a, 0x13);
    // RLD changed both A and the memory byte, so they are restored to let RRD start from the same
    // digits.
    cpu.a = 0x12;
    Poke(0xC000, {0x34});
    EXPECT_EQ(StepInstruction(), 18); // RRD
    // The other way round, memory's 3 moves down, A's 2 enters above it and memory's 4 goes to A,
    // giving 0x23 and 0x14.
    EXPECT_EQ(Peek(0xC000), 0x23);
    EXPECT_EQ(cpu.a, 0x14);
}

// Every even port with its high lines clear and no key down reads 255 through any port layer,
// so these pin down the register each code selects and the flags of the read.
TEST_F(EdInstructionTest, InputThroughCSetsTheNamedRegisterAndTheFlags) {
    struct Case {
        uint8_t op;
        uint8_t* reg; // null for the halves of DE and HL and for IN (C)
    } cases[] = {{0x40, &cpu.b},  {0x48, &cpu.c},  {0x50, nullptr}, {0x58, nullptr},
                 {0x60, nullptr}, {0x68, nullptr}, {0x70, nullptr}, {0x78, &cpu.a}};
    for (const Case& c : cases) {
        SetUp();
        SetBC(0x00FE);
        // C must survive the read, while H and N are set so that their clearing shows.
        cpu.flagC = true;
        cpu.flagH = true;
        cpu.flagN = true;
        Place({0xED, c.op});
        // Captured after all preparation, so any later difference comes from the instruction
        // alone.
        CpuState before = CpuState::Capture();
        EXPECT_EQ(StepInstruction(), 12);
        // The byte read is 0xFF: S 0x80, bit 5 0x20, bit 3 0x08 and even parity 0x04, plus the
        // kept carry 0x01, make 0xAD.
        EXPECT_EQ(GetFlagsByte(), 0xAD) << "ED " << std::hex << int(c.op); // S 5 3 PV C
        uint16_t de = cpu.de, hl = cpu.hl;
        // Indexed by the register field in bits 3 to 5: 0x50 has field 2 and fills the high half
        // of DE, 0x58 has field 3 and fills the low half. The zeros need DE and HL cleared by
        // SetUp.
        const uint16_t wantDE[] = {0, 0, 0xFF00, 0x00FF, 0, 0, 0, 0};
        const uint16_t wantHL[] = {0, 0, 0, 0, 0xFF00, 0x00FF, 0, 0};
        int index = (c.op >> 3) & 7;
        EXPECT_EQ(de, wantDE[index]) << "ED " << std::hex << int(c.op);
        EXPECT_EQ(hl, wantHL[index]) << "ED " << std::hex << int(c.op);
        if (c.reg) {
            EXPECT_EQ(*c.reg, 0xFF);
        }
        // This code drops the byte and keeps just the flags, so the whole state is compared: only
        // PC, the refresh count of two opcode bytes and the flags may differ.
        if (c.op == 0x70) {
            CpuState expected = before;
            expected.pc = origin + 2;
            expected.rLow += 2;
            expected.f = 0xAD;
            EXPECT_EQ(CpuState::Capture(), expected);
        }
    }
}

} // namespace
