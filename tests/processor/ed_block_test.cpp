// The block instructions: one step per call, PC rewound onto the ED byte while repeating.
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

#include <vector>

namespace {

class EdBlockTest : public PrefixedTest {
  protected:
    // Runs the block instruction at origin until PC leaves it; returns each step's T-states.
    static std::vector<int32_t> RunBlock(uint8_t op) {
        Place({0xED, op});
        std::vector<int32_t> steps;
        do {
            steps.push_back(StepInstruction());
        } while (cpu.pc == origin && steps.size() < 70000);
        return steps;
    }
    // S, Z, 5, 3 and C set, so that a change of any of them shows.
    static void SetUntouchedFlags() { SetFlagsByte(0xE9); }
};

TEST_F(EdBlockTest, LdirWithOneByteStopsAtOnce) {
    SetBC(1);
    cpu.hl = 0x9000;
    cpu.de = 0xA000;
    Poke(0x9000, {0x5A});
    SetUntouchedFlags();
    cpu.flagH = cpu.flagN = cpu.flagPV = true;
    EXPECT_EQ(RunBlock(0xB0), std::vector<int32_t>({16}));
    EXPECT_EQ(Peek(0xA000), 0x5A);
    EXPECT_EQ(GetBC(), 0);
    EXPECT_EQ(cpu.hl, 0x9001);
    EXPECT_EQ(cpu.de, 0xA001);
    EXPECT_EQ(cpu.pc, origin + 2);
    EXPECT_EQ(GetFlagsByte(), 0xE9); // H, N and P/V cleared, the rest kept
}

TEST_F(EdBlockTest, LdirRepeatsByRewindingOntoThePrefix) {
    SetBC(2);
    cpu.hl = 0x9000;
    cpu.de = 0xA000;
    Poke(0x9000, {0x11, 0x22});
    Place({0xED, 0xB0});
    EXPECT_EQ(StepInstruction(), 21);
    EXPECT_EQ(cpu.pc, origin);
    EXPECT_TRUE(cpu.flagPV);
    EXPECT_EQ(GetBC(), 1);
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_EQ(cpu.pc, origin + 2);
    EXPECT_FALSE(cpu.flagPV);
    EXPECT_EQ(Peek(0xA000), 0x11);
    EXPECT_EQ(Peek(0xA001), 0x22);
    EXPECT_EQ(cpu.rLow, 4u); // two opcode bytes per repetition
}

TEST_F(EdBlockTest, LddrCopiesDownwards) {
    SetBC(3);
    cpu.hl = 0x9002;
    cpu.de = 0xA002;
    Poke(0x9000, {1, 2, 3});
    EXPECT_EQ(RunBlock(0xB8), std::vector<int32_t>({21, 21, 16}));
    EXPECT_EQ(Peek(0xA000), 1);
    EXPECT_EQ(Peek(0xA001), 2);
    EXPECT_EQ(Peek(0xA002), 3);
    EXPECT_EQ(cpu.hl, 0x8FFF);
    EXPECT_EQ(cpu.de, 0x9FFF);
}

TEST_F(EdBlockTest, SingleStepsWrapTheirCounters) {
    // LDI with BC = 0 wraps to 0xFFFF and reports more to do; LDD at HL = 0 wraps HL.
    SetBC(0);
    cpu.hl = 0x0000;
    cpu.de = 0xC000;
    memory.banks[8][0] = 0x77;
    Place({0xED, 0xA0});
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_EQ(GetBC(), 0xFFFF);
    EXPECT_TRUE(cpu.flagPV);
    EXPECT_EQ(Peek(0xC000), 0x77);
    EXPECT_EQ(cpu.pc, origin + 2);

    cpu.hl = 0x0000;
    cpu.de = 0xC010;
    Place({0xED, 0xA8});
    StepInstruction();
    EXPECT_EQ(cpu.hl, 0xFFFF);
    EXPECT_EQ(cpu.de, 0xC00F);
    EXPECT_EQ(GetBC(), 0xFFFE);
}

TEST_F(EdBlockTest, LdirIntoRomCountsButWritesNothing) {
    SetBC(2);
    cpu.hl = 0x9000;
    cpu.de = 0x3FFF;
    Poke(0x9000, {0xAA, 0xBB});
    EXPECT_EQ(RunBlock(0xB0), std::vector<int32_t>({21, 16}));
    EXPECT_EQ(memory.banks[8][0x3FFF], 0);
    EXPECT_EQ(Peek(0x4000), 0xBB);
}

TEST_F(EdBlockTest, CpirStopsOnTheMatchWithTheOldCarry) {
    for (bool carry : {false, true}) {
        SetUp();
        SetBC(10);
        cpu.hl = 0x9000;
        cpu.a = 0x03;
        Poke(0x9000, {0x05, 0x06, 0x03, 0x03});
        cpu.flagC = carry;
        EXPECT_EQ(RunBlock(0xB1), std::vector<int32_t>({21, 21, 16}));
        EXPECT_TRUE(cpu.flagZ);
        EXPECT_TRUE(cpu.flagN);
        EXPECT_TRUE(cpu.flagPV); // BC is 7, not 0
        EXPECT_EQ(cpu.flagC, carry);
        EXPECT_EQ(cpu.hl, 0x9003);
        EXPECT_EQ(GetBC(), 7);
        EXPECT_EQ(cpu.a, 0x03);
        EXPECT_EQ(cpu.pc, origin + 2);
    }
}

TEST_F(EdBlockTest, CpdrRunsOutWithoutAMatch) {
    SetBC(2);
    cpu.hl = 0x9001;
    cpu.a = 0x40;
    Poke(0x9000, {0x28, 0x41});
    EXPECT_EQ(RunBlock(0xB9), std::vector<int32_t>({21, 16}));
    EXPECT_FALSE(cpu.flagZ);
    EXPECT_FALSE(cpu.flagPV);
    EXPECT_EQ(cpu.hl, 0x8FFF);
    // The last comparison was with 0x28: A - 0x28 = 0x18, bits 5 and 3 from the operand.
    EXPECT_TRUE(cpu.flag5 && cpu.flag3 && cpu.flagH && !cpu.flagS);
}

TEST_F(EdBlockTest, CpiSetsParityFromTheCountAndZeroFromTheMatch) {
    SetBC(1);
    cpu.hl = 0x9000;
    cpu.a = 0x10;
    Poke(0x9000, {0x10});
    Place({0xED, 0xA1});
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_TRUE(cpu.flagZ);
    EXPECT_FALSE(cpu.flagPV);
    EXPECT_EQ(cpu.hl, 0x9001);
}

TEST_F(EdBlockTest, InirWithBOneInputsOnce) {
    SetBC(0x01FE);
    cpu.hl = 0x9000;
    SetUntouchedFlags();
    cpu.flagZ = false;
    EXPECT_EQ(RunBlock(0xB2), std::vector<int32_t>({16}));
    EXPECT_EQ(cpu.b, 0);
    EXPECT_EQ(cpu.hl, 0x9001);
    EXPECT_EQ(Peek(0x9000), 0xFF);   // no key is down
    EXPECT_EQ(GetFlagsByte(), 0xEB); // Z and N set, the rest kept
}

TEST_F(EdBlockTest, RepeatingPortFormsShowZeroOnEveryStep) {
    for (uint8_t op : {0xB2, 0xBA, 0xB3, 0xBB}) {
        SetUp();
        SetBC(0x03FE);
        cpu.hl = 0x9000;
        Place({0xED, op});
        EXPECT_EQ(StepInstruction(), 21);
        EXPECT_TRUE(cpu.flagZ && cpu.flagN) << "ED " << std::hex << int(op);
        EXPECT_EQ(cpu.b, 2);
        EXPECT_EQ(cpu.pc, origin);
        EXPECT_EQ(cpu.hl, (op & 0x08) ? 0x8FFF : 0x9001);
    }
}

TEST_F(EdBlockTest, SinglePortStepsSetZeroFromB) {
    for (uint8_t op : {0xA2, 0xAA, 0xA3, 0xAB}) {
        for (uint8_t b : {1, 2}) {
            SetUp();
            SetBC(uint16_t(b << 8 | 0xFE));
            cpu.hl = 0x9000;
            cpu.flagC = true;
            Place({0xED, op});
            EXPECT_EQ(StepInstruction(), 16);
            EXPECT_EQ(cpu.flagZ, b == 1) << "ED " << std::hex << int(op);
            EXPECT_TRUE(cpu.flagN && cpu.flagC);
            EXPECT_EQ(cpu.b, b - 1);
            EXPECT_EQ(cpu.hl, (op & 0x08) ? 0x8FFF : 0x9001);
            EXPECT_EQ(cpu.pc, origin + 2);
        }
    }
}

TEST_F(EdBlockTest, BlockStartingAtZeroRunsTheFullCount) {
    SetBC(0x00FE);
    cpu.hl = 0x9000;
    EXPECT_EQ(RunBlock(0xB3).size(), 256u); // OTIR: B runs 0 -> 255 -> ... -> 0
    EXPECT_EQ(cpu.hl, 0x9100);

    // LDIR of all memory onto itself, the instruction included.
    SetBC(0);
    cpu.hl = cpu.de = 0x0000;
    EXPECT_EQ(RunBlock(0xB0).size(), 65536u);
    EXPECT_EQ(GetBC(), 0);
    EXPECT_EQ(cpu.hl, 0x0000);
}

} // namespace
