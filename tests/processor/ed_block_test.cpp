// The block instructions: one step per call, PC rewound onto the ED byte while repeating.
#include "prefixed_fixture.h"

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
        } while (cpuPC == origin && steps.size() < 70000);
        return steps;
    }
    // S, Z, 5, 3 and C set, so that a change of any of them shows.
    static void SetUntouchedFlags() { SetFlagsByte(0xE9); }
};

TEST_F(EdBlockTest, LdirWithOneByteStopsAtOnce) {
    SetBC(1);
    cpuHL = 0x9000;
    cpuDE = 0xA000;
    Poke(0x9000, {0x5A});
    SetUntouchedFlags();
    flagH = flagN = flagPV = true;
    EXPECT_EQ(RunBlock(0xB0), std::vector<int32_t>({16}));
    EXPECT_EQ(Peek(0xA000), 0x5A);
    EXPECT_EQ(GetBC(), 0);
    EXPECT_EQ(cpuHL, 0x9001);
    EXPECT_EQ(cpuDE, 0xA001);
    EXPECT_EQ(cpuPC, origin + 2);
    EXPECT_EQ(GetFlagsByte(), 0xE9); // H, N and P/V cleared, the rest kept
}

TEST_F(EdBlockTest, LdirRepeatsByRewindingOntoThePrefix) {
    SetBC(2);
    cpuHL = 0x9000;
    cpuDE = 0xA000;
    Poke(0x9000, {0x11, 0x22});
    Place({0xED, 0xB0});
    EXPECT_EQ(StepInstruction(), 21);
    EXPECT_EQ(cpuPC, origin);
    EXPECT_TRUE(flagPV);
    EXPECT_EQ(GetBC(), 1);
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_EQ(cpuPC, origin + 2);
    EXPECT_FALSE(flagPV);
    EXPECT_EQ(Peek(0xA000), 0x11);
    EXPECT_EQ(Peek(0xA001), 0x22);
    EXPECT_EQ(cpuRLow, 4u); // two opcode bytes per repetition
}

TEST_F(EdBlockTest, LddrCopiesDownwards) {
    SetBC(3);
    cpuHL = 0x9002;
    cpuDE = 0xA002;
    Poke(0x9000, {1, 2, 3});
    EXPECT_EQ(RunBlock(0xB8), std::vector<int32_t>({21, 21, 16}));
    EXPECT_EQ(Peek(0xA000), 1);
    EXPECT_EQ(Peek(0xA001), 2);
    EXPECT_EQ(Peek(0xA002), 3);
    EXPECT_EQ(cpuHL, 0x8FFF);
    EXPECT_EQ(cpuDE, 0x9FFF);
}

TEST_F(EdBlockTest, SingleStepsWrapTheirCounters) {
    // LDI with BC = 0 wraps to 0xFFFF and reports more to do; LDD at HL = 0 wraps HL.
    SetBC(0);
    cpuHL = 0x0000;
    cpuDE = 0xC000;
    memBanks[8][0] = 0x77;
    Place({0xED, 0xA0});
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_EQ(GetBC(), 0xFFFF);
    EXPECT_TRUE(flagPV);
    EXPECT_EQ(Peek(0xC000), 0x77);
    EXPECT_EQ(cpuPC, origin + 2);

    cpuHL = 0x0000;
    cpuDE = 0xC010;
    Place({0xED, 0xA8});
    StepInstruction();
    EXPECT_EQ(cpuHL, 0xFFFF);
    EXPECT_EQ(cpuDE, 0xC00F);
    EXPECT_EQ(GetBC(), 0xFFFE);
}

TEST_F(EdBlockTest, LdirIntoRomCountsButWritesNothing) {
    SetBC(2);
    cpuHL = 0x9000;
    cpuDE = 0x3FFF;
    Poke(0x9000, {0xAA, 0xBB});
    EXPECT_EQ(RunBlock(0xB0), std::vector<int32_t>({21, 16}));
    EXPECT_EQ(memBanks[8][0x3FFF], 0);
    EXPECT_EQ(Peek(0x4000), 0xBB);
}

TEST_F(EdBlockTest, CpirStopsOnTheMatchWithTheOldCarry) {
    for (bool carry : {false, true}) {
        SetUp();
        SetBC(10);
        cpuHL = 0x9000;
        cpuA = 0x03;
        Poke(0x9000, {0x05, 0x06, 0x03, 0x03});
        flagC = carry;
        EXPECT_EQ(RunBlock(0xB1), std::vector<int32_t>({21, 21, 16}));
        EXPECT_TRUE(flagZ);
        EXPECT_TRUE(flagN);
        EXPECT_TRUE(flagPV); // BC is 7, not 0
        EXPECT_EQ(flagC, carry);
        EXPECT_EQ(cpuHL, 0x9003);
        EXPECT_EQ(GetBC(), 7);
        EXPECT_EQ(cpuA, 0x03);
        EXPECT_EQ(cpuPC, origin + 2);
    }
}

TEST_F(EdBlockTest, CpdrRunsOutWithoutAMatch) {
    SetBC(2);
    cpuHL = 0x9001;
    cpuA = 0x40;
    Poke(0x9000, {0x28, 0x41});
    EXPECT_EQ(RunBlock(0xB9), std::vector<int32_t>({21, 16}));
    EXPECT_FALSE(flagZ);
    EXPECT_FALSE(flagPV);
    EXPECT_EQ(cpuHL, 0x8FFF);
    // The last comparison was with 0x28: A - 0x28 = 0x18, bits 5 and 3 from the operand.
    EXPECT_TRUE(flag5 && flag3 && flagH && !flagS);
}

TEST_F(EdBlockTest, CpiSetsParityFromTheCountAndZeroFromTheMatch) {
    SetBC(1);
    cpuHL = 0x9000;
    cpuA = 0x10;
    Poke(0x9000, {0x10});
    Place({0xED, 0xA1});
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_TRUE(flagZ);
    EXPECT_FALSE(flagPV);
    EXPECT_EQ(cpuHL, 0x9001);
}

TEST_F(EdBlockTest, InirWithBOneInputsOnce) {
    SetBC(0x01FE);
    cpuHL = 0x9000;
    SetUntouchedFlags();
    flagZ = false;
    EXPECT_EQ(RunBlock(0xB2), std::vector<int32_t>({16}));
    EXPECT_EQ(cpuB, 0);
    EXPECT_EQ(cpuHL, 0x9001);
    EXPECT_EQ(Peek(0x9000), 0xFF);   // no key is down
    EXPECT_EQ(GetFlagsByte(), 0xEB); // Z and N set, the rest kept
}

TEST_F(EdBlockTest, RepeatingPortFormsShowZeroOnEveryStep) {
    for (uint8_t op : {0xB2, 0xBA, 0xB3, 0xBB}) {
        SetUp();
        SetBC(0x03FE);
        cpuHL = 0x9000;
        Place({0xED, op});
        EXPECT_EQ(StepInstruction(), 21);
        EXPECT_TRUE(flagZ && flagN) << "ED " << std::hex << int(op);
        EXPECT_EQ(cpuB, 2);
        EXPECT_EQ(cpuPC, origin);
        EXPECT_EQ(cpuHL, (op & 0x08) ? 0x8FFF : 0x9001);
    }
}

TEST_F(EdBlockTest, SinglePortStepsSetZeroFromB) {
    for (uint8_t op : {0xA2, 0xAA, 0xA3, 0xAB}) {
        for (uint8_t b : {1, 2}) {
            SetUp();
            SetBC(uint16_t(b << 8 | 0xFE));
            cpuHL = 0x9000;
            flagC = true;
            Place({0xED, op});
            EXPECT_EQ(StepInstruction(), 16);
            EXPECT_EQ(flagZ, b == 1) << "ED " << std::hex << int(op);
            EXPECT_TRUE(flagN && flagC);
            EXPECT_EQ(cpuB, b - 1);
            EXPECT_EQ(cpuHL, (op & 0x08) ? 0x8FFF : 0x9001);
            EXPECT_EQ(cpuPC, origin + 2);
        }
    }
}

TEST_F(EdBlockTest, BlockStartingAtZeroRunsTheFullCount) {
    SetBC(0x00FE);
    cpuHL = 0x9000;
    EXPECT_EQ(RunBlock(0xB3).size(), 256u); // OTIR: B runs 0 -> 255 -> ... -> 0
    EXPECT_EQ(cpuHL, 0x9100);

    // LDIR of all memory onto itself, the instruction included.
    SetBC(0);
    cpuHL = cpuDE = 0x0000;
    EXPECT_EQ(RunBlock(0xB0).size(), 65536u);
    EXPECT_EQ(GetBC(), 0);
    EXPECT_EQ(cpuHL, 0x0000);
}

} // namespace
