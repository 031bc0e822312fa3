// T-states of every DD/FD and DD CB opcode; the prefix-alone set and the reported codes.
#include "exact_mode.h"
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

#include <string>

namespace {

// Published Z80 timings for DD xx, prefix included: 4 where the prefix acts alone (the second
// byte then runs on its own), 0 for the reported codes; CB is timed by its last byte below.
constexpr int32_t indexedTStates[256] = {
    // x0 x1  x2  x3  x4  x5  x6  x7  x8 x9  xA  xB  xC xD xE  xF
    4,  4,  4,  4,  4,  4,  4,  4,  4, 15, 4,  4,  4, 4, 4,  4, // 0x
    4,  4,  4,  4,  4,  4,  4,  4,  4, 15, 4,  4,  4, 4, 4,  4, // 1x
    4,  14, 20, 10, 9,  9,  11, 4,  4, 15, 20, 10, 9, 9, 11, 4, // 2x
    4,  4,  4,  4,  23, 23, 19, 4,  4, 15, 4,  4,  4, 4, 4,  4, // 3x
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // 4x
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // 5x
    9,  9,  9,  9,  9,  9,  19, 9,  9, 9,  9,  9,  9, 9, 19, 9, // 6x
    19, 19, 19, 19, 19, 19, 0,  19, 4, 4,  4,  4,  9, 9, 19, 4, // 7x
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // 8x
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // 9x
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // Ax
    4,  4,  4,  4,  9,  9,  19, 4,  4, 4,  4,  4,  9, 9, 19, 4, // Bx
    4,  4,  4,  4,  4,  4,  4,  4,  4, 4,  4,  -1, 4, 4, 4,  4, // Cx
    4,  4,  4,  4,  4,  4,  4,  4,  4, 4,  4,  4,  4, 4, 4,  4, // Dx
    4,  14, 4,  23, 4,  15, 4,  4,  4, 8,  4,  4,  4, 4, 4,  4, // Ex
    4,  4,  4,  4,  4,  4,  4,  4,  4, 10, 0,  0,  0, 0, 0,  0, // Fx
};

bool IsReportedIndexed(int op) {
    return op == 0x76 || op >= 0xFA;
}

class IndexedTimingTest : public PrefixedTest {
  protected:
    static void PrepareOperands() {
        cpu.ix = 0x9000;
        cpu.sp = 0xC100;
        Poke(cpu.sp, {0x34, 0x12});
    }
};

TEST_F(IndexedTimingTest, EveryOpcodeTakesThePublishedTStates) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB) continue;
        SetUp();
        PrepareOperands();
        Place({0xDD, uint8_t(op), 0x01, 0xC0, 0x00});
        EXPECT_EQ(StepInstruction(), indexedTStates[op]) << "DD " << std::hex << op;
    }
}

TEST_F(IndexedTimingTest, IndexedBitOpsTakeTwentyForBitAndTwentyThreeOtherwise) {
    for (int op = 0; op < 256; ++op) {
        SetUp();
        PrepareOperands();
        Place({0xDD, 0xCB, 0x05, uint8_t(op)});
        int32_t expected = (op >= 0x40 && op <= 0x7F) ? 20 : 23;
        EXPECT_EQ(StepInstruction(), expected) << "DD CB 05 " << std::hex << op;
        EXPECT_EQ(cpu.pc, origin + 4);
        EXPECT_EQ(cpu.rLow, 2u); // neither d nor the last byte is counted
    }
}

TEST_F(IndexedTimingTest, PrefixAloneHandsTheByteBackUntouched) {
    int count = 0;
    for (int op = 0; op < 256; ++op) {
        if (indexedTStates[op] != 4) continue;
        ++count;
        SetUp();
        PrepareOperands();
        cpu.iy = 0x1111;
        Place({0xDD, uint8_t(op), 0x01, 0xC0});
        CpuState before = CpuState::Capture();
        EXPECT_EQ(StepInstruction(), 4);

        // Only the prefix's own fetch shows: PC on the second byte, R counted once.
        CpuState expected = before;
        expected.pc = origin + 1;
        expected.rLow = before.rLow + 1;
        EXPECT_EQ(CpuState::Capture(), expected) << "DD " << std::hex << op;
    }
    EXPECT_EQ(count, 163);
    EXPECT_TRUE(TestPlatform().messages.empty());
}

TEST_F(IndexedTimingTest, ReportedCodesShowTheirNumberAndChangeOnlyPCAndR) {
    for (int op = 0; op < 256; ++op) {
        SetUp();
        TestPlatform().Clear();
        PrepareOperands();
        Place({0xDD, uint8_t(op), 0x00, 0x00, 0x00});
        CpuState before = CpuState::Capture();
        int32_t t = StepInstruction();
        if (!IsReportedIndexed(op)) {
            EXPECT_TRUE(TestPlatform().messages.empty()) << "DD " << std::hex << op;
            continue;
        }
        EXPECT_EQ(t, 0);
        CpuState expected = before;
        expected.pc = origin + 2;
        expected.rLow = before.rLow + 2;
        EXPECT_EQ(CpuState::Capture(), expected) << "DD " << std::hex << op;
        ASSERT_EQ(TestPlatform().messages.size(), 1u) << "DD " << std::hex << op;
        EXPECT_EQ(TestPlatform().messages[0].text,
                  "Unknown ID instruction " + std::to_string(op) + " at 32770");
        EXPECT_EQ(TestPlatform().messages[0].icon, MessageIcon::None);
    }
}

// On the chip the IXh/IXl forms take 8 T-states, and a prefix before an opcode without an index
// form (HALT and FA-FF too) costs 4 T-states and a refresh, then that opcode runs in the same
// step exactly as it would alone.
TEST_F(IndexedTimingTest, ExactModeTimesEveryOpcodeAndRunsTheOnesThePrefixLeavesAlone) {
    ExactModeScope exact;
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xFD) continue;
        SCOPED_TRACE(testing::Message() << "DD " << std::hex << op);
        const bool alone = indexedTStates[op] == 4 || IsReportedIndexed(op);
        int32_t aloneTStates = 0;
        CpuState aloneState{};
        if (alone) {
            SetUp();
            PrepareOperands();
            Poke(origin, {0x00, uint8_t(op), 0x01, 0xC0, 0x00});
            cpu.pc = origin + 1;
            aloneTStates = StepInstruction();
            aloneState = CpuState::Capture();
        }
        SetUp();
        TestPlatform().Clear();
        PrepareOperands();
        Place({0xDD, uint8_t(op), 0x01, 0xC0, 0x00});
        const int32_t t = StepInstruction();
        EXPECT_TRUE(TestPlatform().messages.empty());
        if (!alone) {
            EXPECT_EQ(t, indexedTStates[op] == 9 ? 8 : indexedTStates[op]);
            continue;
        }
        EXPECT_EQ(t, 4 + aloneTStates);
        CpuState expected = aloneState;
        expected.rLow = aloneState.rLow + 1;
        EXPECT_EQ(CpuState::Capture(), expected);
    }
}

// Of several prefixes in a row the last one decides, each costing 4 T-states.
TEST_F(IndexedTimingTest, ExactModeLetsTheLastOfSeveralPrefixesDecide) {
    ExactModeScope exact;
    Place({0xDD, 0xFD, 0x21, 0x34, 0x12}); // LD IY,0x1234
    EXPECT_EQ(StepInstruction(), 18);
    EXPECT_EQ(cpu.iy, 0x1234);
    EXPECT_EQ(cpu.ix, 0);
    EXPECT_EQ(cpu.pc, origin + 5);
    EXPECT_EQ(cpu.rLow, 3u);
}

TEST_F(IndexedTimingTest, FdFdReportsTheSecondPrefix) {
    cpu.iy = 0x4444;
    Place({0xFD, 0xFD, 0x00});
    EXPECT_EQ(StepInstruction(), 0);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_EQ(TestPlatform().messages[0].text, "Unknown ID instruction 253 at 32770");
    EXPECT_EQ(cpu.iy, 0x4444);
    EXPECT_EQ(cpu.pc, origin + 2);
}

} // namespace
