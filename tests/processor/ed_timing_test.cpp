// T-states of every ED opcode, the reported and the silent undefined codes.
#include "exact_mode.h"
#include "prefixed_fixture.h"
#include "spectrum/frame_loop.h"

#include <string>

namespace {

// Published Z80 timings, prefix included; the block repeats are given in their repeating form.
constexpr int32_t edTStates[256] = {
    // x0 x1  x2  x3  x4 x5  x6 x7  x8  x9  xA  xB  xC xD  xE xF
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 0x
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 1x
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 2x
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 3x
    12, 12, 15, 20, 8, 14, 8, 9,  12, 12, 15, 20, 8, 14, 8, 9,  // 4x
    12, 12, 15, 20, 8, 14, 8, 9,  12, 12, 15, 20, 8, 14, 8, 9,  // 5x
    12, 12, 15, 20, 8, 14, 8, 18, 12, 12, 15, 20, 8, 14, 8, 18, // 6x
    12, 12, 15, 20, 8, 14, 8, 8,  12, 12, 15, 20, 8, 14, 8, 8,  // 7x
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 8x
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // 9x
    16, 16, 16, 16, 8, 8,  8, 8,  16, 16, 16, 16, 8, 8,  8, 8,  // Ax
    21, 21, 21, 21, 8, 8,  8, 8,  21, 21, 21, 21, 8, 8,  8, 8,  // Bx
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // Cx
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // Dx
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 0,  8, 8,  // Ex
    8,  8,  8,  8,  8, 8,  8, 8,  8,  8,  8,  8,  8, 8,  8, 8,  // Fx
};

bool IsReportedED(int op) {
    return op == 0x77 || (op >= 0xBC && op <= 0xBF) || (op >= 0xC0 && op != 0xED);
}

bool IsRepeatingBlock(int op) {
    return (op & 0xF4) == 0xB0;
}

class EdTimingTest : public PrefixedTest {
  protected:
    // Registers that keep every instruction inside RAM and make the block forms repeat.
    static void PrepareOperands() {
        SetBC(0x0202);
        cpu.de = 0xA000;
        cpu.hl = 0x9000;
        cpu.a = 0x55; // differs from the zero bytes CPIR compares with
        cpu.sp = 0xC100;
        Poke(cpu.sp, {0x34, 0x12});
    }
};

TEST_F(EdTimingTest, EveryOpcodeTakesThePublishedTStates) {
    for (int op = 0; op < 256; ++op) {
        SetUp();
        PrepareOperands();
        Place({0xED, uint8_t(op), 0x00, 0xC0});
        int32_t t = StepInstruction();
        EXPECT_EQ(t, edTStates[op]) << "ED " << std::hex << op;
        EXPECT_EQ(cpu.rLow, op == 0x4F ? cpu.a : 2u) << "ED " << std::hex << op; // LD R,A

        uint16_t expectedPC = origin + 2;
        if ((op & 0xC7) == 0x43) expectedPC = origin + 4; // LD (nn),rr and LD rr,(nn)
        if ((op & 0xC7) == 0x45) expectedPC = 0x1234;     // RETN, RETI
        if (IsRepeatingBlock(op)) expectedPC = origin;    // rewound onto the ED byte
        EXPECT_EQ(cpu.pc, expectedPC) << "ED " << std::hex << op;
    }
}

TEST_F(EdTimingTest, BlockRepeatsTakeSixteenOnTheLastStep) {
    for (int op : {0xB0, 0xB1, 0xB2, 0xB3, 0xB8, 0xB9, 0xBA, 0xBB}) {
        SetUp();
        PrepareOperands();
        bool countsB = op & 0x02; // INIR, INDR, OTIR, OTDR count in B alone
        SetBC(countsB ? 0x01FE : 0x0001);
        Place({0xED, uint8_t(op)});
        EXPECT_EQ(StepInstruction(), 16) << "ED " << std::hex << op;
        EXPECT_EQ(cpu.pc, origin + 2) << "ED " << std::hex << op;
    }
}

TEST_F(EdTimingTest, UndefinedCodesAreReportedAndChangeOnlyPCAndR) {
    for (int op = 0; op < 256; ++op) {
        bool undefined = IsReportedED(op) || op <= 0x3F || (op >= 0x7F && op <= 0x9F) ||
                         (op >= 0xA4 && op <= 0xA7) || (op >= 0xAC && op <= 0xAF) ||
                         (op >= 0xB4 && op <= 0xB7) || op == 0xED;
        if (!undefined) continue;
        SetUp();
        TestPlatform().Clear();
        PrepareOperands();
        Place({0xED, uint8_t(op)});
        CpuState before = CpuState::Capture();
        int32_t t = StepInstruction();

        CpuState expected = before;
        expected.pc = origin + 2;
        expected.rLow = before.rLow + 2;
        EXPECT_EQ(CpuState::Capture(), expected) << "ED " << std::hex << op;
        EXPECT_EQ(t, op == 0xED ? 0 : 8) << "ED " << std::hex << op;
        if (IsReportedED(op)) {
            ASSERT_EQ(TestPlatform().messages.size(), 1u) << "ED " << std::hex << op;
            EXPECT_EQ(TestPlatform().messages[0].text,
                      "Unknown ED instruction " + std::to_string(op) + " at 32770");
            EXPECT_EQ(TestPlatform().messages[0].icon, MessageIcon::None);
        } else {
            EXPECT_TRUE(TestPlatform().messages.empty()) << "ED " << std::hex << op;
        }
    }
}

// The chip knows no unknown ED code: each is an 8-T-state no-operation, ED ED included.
TEST_F(EdTimingTest, ExactModeTakesThePublishedTStatesAndRunsUndefinedCodesSilently) {
    ExactModeScope exact;
    for (int op = 0; op < 256; ++op) {
        SetUp();
        TestPlatform().Clear();
        PrepareOperands();
        Place({0xED, uint8_t(op), 0x00, 0xC0});
        const int32_t before = frameClock.tstateCounter;
        const int32_t t = StepInstruction();
        EXPECT_EQ(t, edTStates[op] == 0 ? 8 : edTStates[op]) << "ED " << std::hex << op;
        EXPECT_EQ(frameClock.tstateCounter - before, t) << "ED " << std::hex << op;
        EXPECT_TRUE(TestPlatform().messages.empty()) << "ED " << std::hex << op;
        if (IsReportedED(op)) {
            EXPECT_EQ(cpu.pc, origin + 2) << "ED " << std::hex << op;
        }
    }
}

TEST_F(EdTimingTest, ReportShowsTheAddressAfterBothBytesWrappingAtTheTop) {
    Poke(0xFFFF, {0xED});
    memory.banks[8][0] = 0x77;
    cpu.pc = 0xFFFF;
    EXPECT_EQ(StepInstruction(), 8);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_EQ(TestPlatform().messages[0].text, "Unknown ED instruction 119 at 1");
    EXPECT_EQ(cpu.pc, 1);
}

} // namespace
