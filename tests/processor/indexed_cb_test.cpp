// DD CB d op / FD CB d op: the operation on (IX+d) and the copy into a real register.
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

namespace {

class IndexedBitTest : public PrefixedTest {
  protected:
    static constexpr uint16_t target = 0x9A25; // IX + 5

    static void Prepare(uint8_t value) {
        cpu.a = 0x0A;
        cpu.b = 0x0B;
        cpu.c = 0x0C;
        cpu.de = 0x0D0E;
        cpu.hl = 0x4142;
        cpu.ix = 0x9A20;
        cpu.iy = 0x7720;
        Poke(target, {value});
    }
    static int32_t RunIndexedBit(uint8_t prefix, uint8_t op) {
        Place({prefix, 0xCB, 0x05, op});
        return StepInstruction();
    }
};

TEST_F(IndexedBitTest, ShiftGroupSelectsTheOperation) {
    // Two operands tell every pair of look-alike operations apart.
    struct Case {
        uint8_t op, first, second;
    } cases[] = {{0x06, 0x8B, 0x8A}, {0x0E, 0xE2, 0xA2}, {0x16, 0x8A, 0x8B}, {0x1E, 0x62, 0xA2},
                 {0x26, 0x8A, 0x8A}, {0x2E, 0xE2, 0x22}, {0x36, 0x8B, 0x8B}, {0x3E, 0x62, 0x22}};
    for (const Case& c : cases) {
        SetUp();
        Prepare(0xC5);
        cpu.flagC = false;
        RunIndexedBit(0xDD, c.op);
        EXPECT_EQ(Peek(target), c.first) << "DD CB 05 " << std::hex << int(c.op);
        EXPECT_TRUE(cpu.flagC);

        SetUp();
        Prepare(0x45);
        cpu.flagC = true;
        RunIndexedBit(0xDD, c.op);
        EXPECT_EQ(Peek(target), c.second) << "DD CB 05 " << std::hex << int(c.op);
    }
}

TEST_F(IndexedBitTest, LowBitsCopyTheResultIntoTheRealRegister) {
    // RLC, RES 0 and SET 1 on 0x81: 0x03, 0x80 and 0x83.
    for (uint8_t group : {0x00, 0x80, 0xC8}) {
        uint8_t result = group == 0x00 ? 0x03 : group == 0x80 ? 0x80 : 0x83;
        for (int reg = 0; reg < 8; ++reg) {
            SetUp();
            Prepare(0x81);
            uint8_t op = uint8_t(group | reg);
            EXPECT_EQ(RunIndexedBit(0xDD, op), 23);
            EXPECT_EQ(Peek(target), result) << "DD CB 05 " << std::hex << int(op);
            const uint8_t got[] = {cpu.b, cpu.c, GetD(), GetE(), GetH(), GetL(), 0, cpu.a};
            const uint8_t kept[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x41, 0x42, 0, 0x0A};
            for (int j = 0; j < 8; ++j) {
                if (j == 6) continue;
                EXPECT_EQ(got[j], j == reg ? result : kept[j])
                    << "DD CB 05 " << std::hex << int(op) << " register " << j;
            }
            EXPECT_EQ(cpu.ix, 0x9A20); // H and L are never the index halves
            EXPECT_EQ(cpu.iy, 0x7720);
        }
    }
}

TEST_F(IndexedBitTest, BitTestsChangeOnlyTheFlagsWhateverTheLowBits) {
    for (int op = 0x78; op <= 0x7F; ++op) {
        SetUp();
        Prepare(0xA8);
        CpuState before = CpuState::Capture();
        EXPECT_EQ(RunIndexedBit(0xDD, uint8_t(op)), 20);
        CpuState expected = before;
        expected.pc = origin + 4;
        expected.rLow = before.rLow + 2;
        expected.f = 0xB8; // S, 5, H, 3 from BIT 7 of 0xA8
        EXPECT_EQ(CpuState::Capture(), expected) << "DD CB 05 " << std::hex << op;
        EXPECT_EQ(Peek(target), 0xA8);
    }
    // Bits 5 and 3 come from the byte read, not from the address.
    SetUp();
    Prepare(0x01);
    RunIndexedBit(0xDD, 0x46); // BIT 0
    EXPECT_TRUE(!cpu.flagZ && !cpu.flag5 && !cpu.flag3 && cpu.flagH);
}

TEST_F(IndexedBitTest, ResAndSetLeaveTheFlags) {
    Prepare(0xFF);
    SetFlagsByte(0x55);
    RunIndexedBit(0xDD, 0x80); // RES 0 with the copy into B
    EXPECT_EQ(cpu.b, 0xFE);
    EXPECT_EQ(Peek(target), 0xFE);
    EXPECT_EQ(GetFlagsByte(), 0x55);
}

TEST_F(IndexedBitTest, IyFormSetsABitAndCopiesIntoA) {
    Prepare(0x00);
    Poke(0x7725, {0x40});
    RunIndexedBit(0xFD, 0xC7); // SET 0,(IY+5) with the copy into A
    EXPECT_EQ(Peek(0x7725), 0x41);
    EXPECT_EQ(cpu.a, 0x41);
    EXPECT_EQ(Peek(target), 0x00);
    EXPECT_EQ(cpu.iy, 0x7720);
}

TEST_F(IndexedBitTest, RomTargetStillFeedsTheRegisterAndFlags) {
    Prepare(0x00);
    cpu.ix = 0x1000;
    memory.banks[8][0x1005] = 0x80;
    RunIndexedBit(0xDD, 0x00); // RLC (IX+5) with the copy into B
    EXPECT_EQ(memory.banks[8][0x1005], 0x80);
    EXPECT_EQ(cpu.b, 0x01);
    EXPECT_TRUE(cpu.flagC && !cpu.flagZ && !cpu.flagS && !cpu.flagPV);
}

TEST_F(IndexedBitTest, SllIntoHChangesTheRealH) {
    Prepare(0x10);
    RunIndexedBit(0xDD, 0x34);
    EXPECT_EQ(cpu.hl, 0x2142);
    EXPECT_EQ(Peek(target), 0x21);
    EXPECT_EQ(cpu.ix, 0x9A20);
}

} // namespace
