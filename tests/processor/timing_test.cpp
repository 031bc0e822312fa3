#include "cpu_fixture.h"
#include "exact_mode.h"
#include "spectrum/frame_loop.h"

// Published T-states of the unprefixed and CB groups. The unprefixed table is run twice: with
// every flag clear and B = 2 (NZ, NC, PO and P conditions and DJNZ taken), and with every flag
// set and B = 1 (Z, C, PE and M taken, DJNZ falls through). 0 marks the prefixes.
namespace {
// clang-format off
const int flagsClearTstates[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4, // 00
    13, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4, // 10
    12, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4, // 20
    12, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4, // 30
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // 40
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // 50
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // 60
     7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4, // 70
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // 80
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // 90
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // A0
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4, // B0
    11, 10, 10, 10, 17, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11, // C0
    11, 10, 10, 11, 17, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11, // D0
    11, 10, 10, 19, 17, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11, // E0
    11, 10, 10,  4, 17, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11, // F0
};
// Only the conditional forms differ when every flag is set and B = 1.
const std::pair<int, int> flagsSetTstates[] = {
    {0x10, 8}, {0x20, 7}, {0x28, 12}, {0x30, 7}, {0x38, 12},
    {0xC0, 5}, {0xC4, 10}, {0xC8, 11}, {0xCC, 17}, {0xD0, 5}, {0xD4, 10}, {0xD8, 11}, {0xDC, 17},
    {0xE0, 5}, {0xE4, 10}, {0xE8, 11}, {0xEC, 17}, {0xF0, 5}, {0xF4, 10}, {0xF8, 11}, {0xFC, 17},
};
const int cbTstates[256] = {
//   0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 00
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 10
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 20
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 30
     8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8, // 40
     8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8, // 50
     8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8, // 60
     8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8, // 70
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 80
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // 90
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // A0
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // B0
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // C0
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // D0
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // E0
     8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8, // F0
};
// clang-format on

class TimingTest : public CpuTest {
  protected:
    // One instruction at 0x8000 whose operand bytes point at 0x9000; HL and DE point there too.
    // The counter sits 4 T-states before the frame end, so HALT is a single 4-T-state step.
    int32_t Run(std::initializer_list<uint8_t> bytes, uint8_t flags, uint8_t b) {
        SetUp();
        Poke(0x8000, bytes);
        SetFlagsByte(flags);
        cpu.b = b;
        cpu.hl = cpu.de = 0x9000;
        frameClock.tstateCounter = -4;
        uint32_t refreshBefore = cpu.rLow;
        int32_t t = StepInstruction();
        EXPECT_EQ(frameClock.tstateCounter, -4 + t);
        refreshSteps = cpu.rLow - refreshBefore;
        return t;
    }
    uint32_t refreshSteps = 0;
};
} // namespace

TEST_F(TimingTest, UnprefixedOpcodesTakeThePublishedTstatesAndOneRefreshCycle) {
    for (int op = 0; op < 256; ++op) {
        if (flagsClearTstates[op] == 0) continue;
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
        EXPECT_EQ(Run({uint8_t(op), 0x00, 0x90}, 0x00, 2), flagsClearTstates[op]);
        EXPECT_EQ(refreshSteps, 1u);
    }
    for (auto [op, tstates] : flagsSetTstates) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " with flags set");
        EXPECT_EQ(Run({uint8_t(op), 0x00, 0x90}, 0xFF, 1), tstates);
    }
}

TEST_F(TimingTest, CbOpcodesTakeThePublishedTstatesAndTwoRefreshCycles) {
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(testing::Message() << "CB " << std::hex << op);
        EXPECT_EQ(Run({0xCB, uint8_t(op)}, 0x00, 0), cbTstates[op]);
        EXPECT_EQ(refreshSteps, 2u);
        EXPECT_EQ(cpu.pc, 0x8002);
    }
}

// Exact mode counts the time bus cycle by bus cycle; with no contention the sums are the same
// published figures, HALT included (one fetch per step).
TEST_F(TimingTest, ExactModeBusCyclesAddUpToThePublishedTstates) {
    ExactModeScope exact;
    for (int op = 0; op < 256; ++op) {
        if (flagsClearTstates[op] == 0) continue;
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
        EXPECT_EQ(Run({uint8_t(op), 0x00, 0x90}, 0x00, 2), flagsClearTstates[op]);
        EXPECT_EQ(refreshSteps, 1u);
    }
    for (auto [op, tstates] : flagsSetTstates) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op << " with flags set");
        EXPECT_EQ(Run({uint8_t(op), 0x00, 0x90}, 0xFF, 1), tstates);
    }
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(testing::Message() << "CB " << std::hex << op);
        EXPECT_EQ(Run({0xCB, uint8_t(op)}, 0x00, 0), cbTstates[op]);
        EXPECT_EQ(refreshSteps, 2u);
    }
}
