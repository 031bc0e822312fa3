// Prefixed instructions driven through the main loop's step: the prefix hand-back, the choice of
// IX or IY, and the refresh count of every prefixed form.
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

#include <vector>

namespace {

using PrefixedStepTest = PrefixedTest;

// The prefix is a step of its own: it costs 4 T-states and leaves PC on the second byte, which the
// next step fetches as an ordinary opcode. Each step fetches one opcode byte, hence a refresh
// count of 2.
TEST_F(PrefixedStepTest, PrefixBeforeNopRunsInTwoSteps) {
    Place({0xDD, 0x00});
    EXPECT_EQ(StepInstruction(), 4);
    EXPECT_EQ(cpu.pc, origin + 1);
    EXPECT_EQ(StepInstruction(), 4);
    EXPECT_EQ(cpu.pc, origin + 2);
    EXPECT_EQ(cpu.rLow, 2u);
}

TEST_F(PrefixedStepTest, EachPrefixLoadsItsOwnIndexRegister) {
    cpu.ix = 0x1111;
    cpu.iy = 0x2222;
    Place({0xDD, 0x21, 0x34, 0x12, 0xFD, 0x21, 0x78, 0x56});
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(cpu.ix, 0x1234);
    EXPECT_EQ(cpu.iy, 0x2222);
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(cpu.ix, 0x1234);
    EXPECT_EQ(cpu.iy, 0x5678);
}

// FD DD 21 splits after the FD: the first step stops on the DD, and the second reads DD 21 as a
// fresh prefixed load, so IX changes and IY keeps 0x2222.
TEST_F(PrefixedStepTest, SecondPrefixTakesOver) {
    cpu.iy = 0x2222;
    Place({0xFD, 0xDD, 0x21, 0x34, 0x12});
    EXPECT_EQ(StepInstruction(), 4);
    EXPECT_EQ(StepInstruction(), 14);
    EXPECT_EQ(cpu.ix, 0x1234);
    EXPECT_EQ(cpu.iy, 0x2222);
    EXPECT_EQ(cpu.pc, origin + 5);

    // DD ED: the ED instruction runs on its own terms.
    Place({0xDD, 0xED, 0x4B, 0x00, 0xC0});
    // ED 4B loads BC from the address in its operand. The low byte comes first, so CD AB reads as
    // 0xABCD.
    Poke(0xC000, {0xCD, 0xAB});
    EXPECT_EQ(StepInstruction(), 4);
    EXPECT_EQ(StepInstruction(), 20);
    EXPECT_EQ(GetBC(), 0xABCD);
    EXPECT_EQ(cpu.ix, 0x1234);
}

TEST_F(PrefixedStepTest, PrefixAloneActsOnHLNotTheIndex) {
    cpu.ix = 0x9000;
    cpu.de = 0x1111;
    cpu.hl = 0x2222;
    Place({0xDD, 0xEB, 0xDD, 0xE9});
    // The total is 4 for the lone prefix plus 4 for the exchange. Adding the two calls keeps the
    // check independent of which operand C++ evaluates first.
    EXPECT_EQ(StepInstruction() + StepInstruction(), 8); // EX DE,HL
    EXPECT_EQ(cpu.de, 0x2222);
    EXPECT_EQ(cpu.hl, 0x1111);
    // DD E9 has an index form, so prefix and opcode run together in a single step.
    EXPECT_EQ(StepInstruction(), 8); // JP (IX)
    EXPECT_EQ(cpu.pc, 0x9000);
}

TEST_F(PrefixedStepTest, ReportedCodeContinuesWithTheNextByte) {
    cpu.ix = 0x9000;
    Place({0xDD, 0x76, 0x3C});
    EXPECT_EQ(StepInstruction(), 0);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    // 118 is 0x76 in decimal, and 32770 is 0x8002, the address just past both bytes rather than
    // that of the prefix.
    EXPECT_EQ(TestPlatform().messages[0].text, "Unknown ID instruction 118 at 32770");
    EXPECT_EQ(StepInstruction(), 4); // INC A
    EXPECT_EQ(cpu.a, 1);
    EXPECT_EQ(cpu.ix, 0x9000);
    EXPECT_EQ(cpu.rLow, 3u);
}

TEST_F(PrefixedStepTest, RefreshCountsOpcodeBytesOnly) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t refresh;
    } cases[] = {
        {{0xED, 0x44}, 2},             // NEG
        {{0xED, 0x43, 0x00, 0xC0}, 2}, // LD (nn),BC: operands not counted
        {{0xDD, 0x21, 0x00, 0x00}, 2}, // LD IX,nn
        {{0xDD, 0x34, 0x05}, 2},       // INC (IX+d)
        {{0xDD, 0xCB, 0x05, 0xC6}, 2}, // SET 0,(IX+d)
        {{0xFD, 0xCB, 0x05, 0x46}, 2}, // BIT 0,(IY+d)
        {{0xDD, 0xFE}, 2},             // reported: prefix and second byte
        {{0xDD, 0xDD, 0xDD, 0x00}, 4}, // three lone prefixes, then NOP
    };
    for (const Case& c : cases) {
        // The expected counts are absolute, so the machine is reset by hand before each case.
        SetUp();
        cpu.ix = cpu.iy = 0x9000;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            Poke(uint16_t(origin + i), {c.bytes[i]});
        cpu.pc = origin;
        uint16_t end = uint16_t(origin + c.bytes.size());
        // A lone prefix ends its step early, so DD DD DD 00 needs four passes. The bytes of a case
        // must end exactly on an instruction boundary, or PC would step over end and the loop
        // would run on.
        while (cpu.pc != end)
            StepInstruction();
        EXPECT_EQ(cpu.rLow, c.refresh) << std::hex << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
}

// A repeating LDIR puts PC back on its ED byte, so each of the three passes is a full step that
// fetches both opcode bytes again: R reaches 3 * 2 = 6. The two repeating passes take 21 T-states
// and the last one 16, which leaves PC past the instruction.
TEST_F(PrefixedStepTest, LdirRepeatsThroughTheLoop) {
    SetBC(3);
    cpu.hl = 0x9000;
    cpu.de = 0xA000;
    Poke(0x9000, {7, 8, 9});
    Place({0xED, 0xB0, 0x00});
    int32_t total = 0;
    for (int step = 0; step < 3; ++step)
        total += StepInstruction();
    EXPECT_EQ(total, 21 + 21 + 16);
    EXPECT_EQ(cpu.pc, origin + 2);
    EXPECT_EQ(cpu.rLow, 6u);
    EXPECT_EQ(Peek(0xA002), 9);
    EXPECT_EQ(frameClock.tstateCounter, -1000000 + total);
}

} // namespace
