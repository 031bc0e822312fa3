/*
 * Checks the arithmetic, logic, rotate, bit and load helpers of the processor directly, without
 * running instructions through memory. Most tests are tables: each row loads the input register
 * and the flag byte into the shared cpu, calls one helper, then compares the result and the whole
 * flag byte, so a flag that should have stayed put is checked as strictly as one that should
 * change. Two exhaustive tests follow, one comparing add, subtract and compare with independently
 * computed flags, the other checking decimal adjustment against ordinary decimal arithmetic.
 */
#include "machine/keyboard.h"
#include "processor/flags.h"
#include "spectrum/bus.h"
#include "spectrum/ports.h"
#include "support/machine_48k.h"

#include <gtest/gtest.h>

// Flag bytes below are written S Z 5 H 3 PV N C = 80 40 20 10 08 04 02 01.
namespace {
// The fixture prepares the parity table and the memory layout before each test. It sets no
// registers itself, so a test has to load every register and flag its helper reads.
class FlagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildParityTable();
        UseEmpty48KMemory();
    }
};

// In a row the incoming flag byte stands between the two operands: a, flagsIn, n, then the
// expected A and flags. The row 0x12, 0x01, 0x16, 0x29, 0x28 means 0x12 + 0x16 + carry = 0x29,
// with bits 5 and 3 copied from the result.
struct AccumulatorCase {
    const char* helper;
    void (*op)(uint8_t);
    uint8_t a, flagsIn, n, aOut, flagsOut;
};

struct NoOperandCase {
    const char* helper;
    void (*op)();
    uint8_t a, flagsIn, aOut, flagsOut;
};

// These helpers return their result instead of writing it to A, so the value and the result are
// checked apart from cpu.a.
struct ValueCase {
    const char* helper;
    uint8_t (*op)(uint8_t);
    uint8_t v, flagsIn, r, flagsOut;
};

struct WordCase {
    const char* helper;
    uint16_t (*op)(uint16_t, uint16_t);
    uint16_t x, y;
    uint8_t flagsIn;
    uint16_t r;
    uint8_t flagsOut;
};
} // namespace

TEST_F(FlagsTest, AccumulatorArithmeticAndLogic) {
    // Flag bytes can be added up by hand: 0x7F + 0x01 = 0x80 gives S 80, H 10 and PV 04, hence
    // 0x94. PV means overflow for arithmetic but parity for AND, XOR and OR; AND also sets H, so a
    // zero result there gives 0x54 and not 0x44.
    const AccumulatorCase cases[] = {
        {"OpAdd", OpAdd, 0x7F, 0x00, 0x01, 0x80, 0x94},
        {"OpAdd", OpAdd, 0xFF, 0x00, 0x01, 0x00, 0x51},
        {"OpAdd", OpAdd, 0x80, 0x00, 0x80, 0x00, 0x45},
        {"OpAdd", OpAdd, 0x12, 0xFF, 0x16, 0x28, 0x28}, // carry in is ignored
        {"OpAdc", OpAdc, 0x12, 0x01, 0x16, 0x29, 0x28},
        {"OpAdc", OpAdc, 0x0F, 0x01, 0x00, 0x10, 0x10},
        {"OpAdc", OpAdc, 0x7F, 0x01, 0x00, 0x80, 0x94},
        {"OpAdc", OpAdc, 0xFF, 0x01, 0xFF, 0xFF, 0xB9},
        {"OpSub", OpSub, 0x80, 0x00, 0x01, 0x7F, 0x3E},
        {"OpSub", OpSub, 0x00, 0x00, 0x01, 0xFF, 0xBB},
        {"OpSub", OpSub, 0x42, 0x01, 0x42, 0x00, 0x42},
        {"OpSbc", OpSbc, 0x00, 0x01, 0x00, 0xFF, 0xBB},
        {"OpSbc", OpSbc, 0x10, 0x01, 0x01, 0x0E, 0x1A},
        {"OpSbc", OpSbc, 0x80, 0x01, 0x00, 0x7F, 0x3E},
        {"OpCp", OpCp, 0x00, 0x00, 0x28, 0x00, 0xBB},
        {"OpCp", OpCp, 0x28, 0x00, 0x28, 0x28, 0x6A},
        {"OpCp", OpCp, 0x10, 0x00, 0x02, 0x10, 0x12}, // 5 and 3 from the operand, not from 0x0E
        {"OpAnd", OpAnd, 0xF0, 0xFF, 0x0F, 0x00, 0x54},
        {"OpAnd", OpAnd, 0xFF, 0x00, 0xA8, 0xA8, 0xB8},
        {"OpXor", OpXor, 0xFF, 0xFF, 0xFF, 0x00, 0x44},
        {"OpXor", OpXor, 0x0F, 0x00, 0x27, 0x28, 0x2C},
        {"OpOr", OpOr, 0x00, 0xFF, 0x00, 0x00, 0x44},
        {"OpOr", OpOr, 0x80, 0x00, 0x01, 0x81, 0x84},
    };
    for (const AccumulatorCase& c : cases) {
        cpu.a = c.a;
        SetFlagsByte(c.flagsIn);
        c.op(c.n);
        // The trace covers only checks made after it in this scope, so it must precede the
        // EXPECTs. The int casts print numbers; a uint8_t would stream as a character.
        SCOPED_TRACE(testing::Message() << c.helper << " a=" << int(c.a) << " n=" << int(c.n));
        EXPECT_EQ(cpu.a, c.aOut);
        EXPECT_EQ(GetFlagsByte(), c.flagsOut);
    }
}

TEST_F(FlagsTest, AccumulatorAdjustmentsAndRotates) {
    // DAA on 0x9A adds 0x66 and wraps to 0x00 with carry; with N set it subtracts, so 0x0F with H
    // becomes 0x09. The accumulator rotates keep S, Z and PV: RLCA turns 0xC4 into 0xC5, adding
    // just the carry. CCF moves the old carry into H.
    const NoOperandCase cases[] = {
        {"OpDaa", OpDaa, 0x9A, 0x00, 0x00, 0x55},   {"OpDaa", OpDaa, 0x0F, 0x12, 0x09, 0x0E},
        {"OpDaa", OpDaa, 0x3C, 0x00, 0x42, 0x14},   {"OpDaa", OpDaa, 0x00, 0x01, 0x60, 0x25},
        {"OpCpl", OpCpl, 0x5A, 0xC5, 0xA5, 0xF7},   {"OpNeg", OpNeg, 0x80, 0x00, 0x80, 0x87},
        {"OpNeg", OpNeg, 0x00, 0x00, 0x00, 0x42},   {"OpNeg", OpNeg, 0x01, 0x00, 0xFF, 0xBB},
        {"OpScf", OpScf, 0x28, 0xD6, 0x28, 0xED},   {"OpCcf", OpCcf, 0x00, 0x01, 0x00, 0x10},
        {"OpCcf", OpCcf, 0x28, 0x00, 0x28, 0x29},   {"OpRlca", OpRlca, 0x81, 0xC4, 0x03, 0xC5},
        {"OpRlca", OpRlca, 0x14, 0x13, 0x28, 0x28}, {"OpRrca", OpRrca, 0x01, 0x00, 0x80, 0x01},
        {"OpRla", OpRla, 0x80, 0x00, 0x00, 0x01},   {"OpRla", OpRla, 0x14, 0x01, 0x29, 0x28},
        {"OpRra", OpRra, 0x01, 0x01, 0x80, 0x01},   {"OpRra", OpRra, 0x50, 0x00, 0x28, 0x28},
    };
    for (const NoOperandCase& c : cases) {
        cpu.a = c.a;
        SetFlagsByte(c.flagsIn);
        c.op();
        SCOPED_TRACE(testing::Message()
                     << c.helper << " a=" << int(c.a) << " f=" << int(c.flagsIn));
        EXPECT_EQ(cpu.a, c.aOut);
        EXPECT_EQ(GetFlagsByte(), c.flagsOut);
    }
}

TEST_F(FlagsTest, IncrementsRotatesAndShiftsOnAValue) {
    // INC and DEC keep the carry, as 0xFF with C set shows: 0x51 is Z, H and the old C. SLL shifts
    // in a 1 whatever the carry, so 0x80 gives 0x01 where RL with carry clear gives 0x00.
    const ValueCase cases[] = {
        {"OpInc", OpInc, 0xFF, 0x01, 0x00, 0x51}, {"OpInc", OpInc, 0x7F, 0x00, 0x80, 0x94},
        {"OpInc", OpInc, 0x27, 0x02, 0x28, 0x28}, {"OpDec", OpDec, 0x80, 0x00, 0x7F, 0x3E},
        {"OpDec", OpDec, 0x01, 0x01, 0x00, 0x43}, {"OpDec", OpDec, 0x00, 0x00, 0xFF, 0xBA},
        {"OpRlc", OpRlc, 0x80, 0x00, 0x01, 0x01}, {"OpRrc", OpRrc, 0x01, 0x00, 0x80, 0x81},
        {"OpRl", OpRl, 0x80, 0x00, 0x00, 0x45},   {"OpRl", OpRl, 0x14, 0x01, 0x29, 0x28},
        {"OpRr", OpRr, 0x01, 0x01, 0x80, 0x81},   {"OpSla", OpSla, 0x94, 0x00, 0x28, 0x2D},
        {"OpSra", OpSra, 0x81, 0x00, 0xC0, 0x85}, {"OpSll", OpSll, 0x80, 0x00, 0x01, 0x01},
        {"OpSll", OpSll, 0x14, 0x01, 0x29, 0x28}, {"OpSrl", OpSrl, 0x01, 0x00, 0x00, 0x45},
        {"OpSrl", OpSrl, 0x80, 0xFF, 0x40, 0x00},
    };
    for (const ValueCase& c : cases) {
        SetFlagsByte(c.flagsIn);
        uint8_t r = c.op(c.v);
        SCOPED_TRACE(testing::Message()
                     << c.helper << " v=" << int(c.v) << " f=" << int(c.flagsIn));
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(GetFlagsByte(), c.flagsOut);
    }
}

TEST_F(FlagsTest, SixteenBitArithmetic) {
    // H is the carry out of bit 11, and bits 5 and 3 come from the high byte, so 0x2800 yields
    // 0x28. Unlike OpAdd16, the carry forms set S, Z and PV from the full 16-bit result.
    const WordCase cases[] = {
        {"OpAdd16", OpAdd16, 0x0FFF, 0x0001, 0xC4, 0x1000, 0xD4}, // S, Z and PV kept
        {"OpAdd16", OpAdd16, 0xFFFF, 0x0001, 0x02, 0x0000, 0x11},
        {"OpAdd16", OpAdd16, 0x1800, 0x1000, 0x00, 0x2800, 0x28},
        {"OpAdc16", OpAdc16, 0x7FFF, 0x0000, 0x01, 0x8000, 0x94},
        {"OpAdc16", OpAdc16, 0xFFFF, 0x0000, 0x01, 0x0000, 0x51},
        {"OpAdc16", OpAdc16, 0x1000, 0x1800, 0x02, 0x2800, 0x28},
        {"OpSbc16", OpSbc16, 0x0000, 0x0000, 0x01, 0xFFFF, 0xBB},
        {"OpSbc16", OpSbc16, 0x8000, 0x0001, 0x00, 0x7FFF, 0x3E},
        {"OpSbc16", OpSbc16, 0x1234, 0x1234, 0x00, 0x0000, 0x42},
    };
    for (const WordCase& c : cases) {
        SetFlagsByte(c.flagsIn);
        uint16_t r = c.op(c.x, c.y);
        SCOPED_TRACE(testing::Message() << c.helper << " x=" << c.x << " y=" << c.y);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(GetFlagsByte(), c.flagsOut);
    }
}

TEST_F(FlagsTest, BitTakesFiveAndThreeFromTheValue) {
    // S follows the masked bit, not the value: testing bit 6 of 0xC0 leaves S clear although bit 7
    // is set. PV goes along with Z.
    struct {
        uint8_t mask, value, flagsIn, flagsOut;
    } const cases[] = {
        {0x80, 0xA8, 0x00, 0xB8},
        {0x01, 0x28, 0x01, 0x7D},
        {0x40, 0xC0, 0x02, 0x10},
        {0x80, 0x7F, 0x00, 0x7C},
    };
    for (const auto& c : cases) {
        SetFlagsByte(c.flagsIn);
        OpBit(c.mask, c.value);
        EXPECT_EQ(GetFlagsByte(), c.flagsOut) << int(c.mask) << " " << int(c.value);
    }
    // 0xD7 has every flag set except 5 and 3, while the result 0xFE has both those bits set, so
    // flags taken from the result would show.
    SetFlagsByte(0xD7);
    EXPECT_EQ(OpRes(0x01, 0xFF), 0xFE);
    EXPECT_EQ(OpSet(0x80, 0x00), 0x80);
    EXPECT_EQ(GetFlagsByte(), 0xD7);
}

TEST_F(FlagsTest, DigitRotatesWriteMemoryAndSetFlagsFromA) {
    // Address 0x8000 is the start of bank 1. With true, the digits move left: the memory's 3 goes
    // to A, its 4 moves up and A's 2 comes in below, giving 0x42 and 0x13. With false they move
    // right, giving 0x23 and 0x14.
    cpu.hl = 0x8000;
    memory.banks[1][0] = 0x34;
    cpu.a = 0x12;
    SetFlagsByte(0x01);
    RotateDigits<SimplifiedBus>(true);
    EXPECT_EQ(memory.banks[1][0], 0x42);
    EXPECT_EQ(cpu.a, 0x13);
    EXPECT_EQ(GetFlagsByte(), 0x01);

    memory.banks[1][0] = 0x34;
    cpu.a = 0x12;
    SetFlagsByte(0x00);
    RotateDigits<SimplifiedBus>(false);
    EXPECT_EQ(memory.banks[1][0], 0x23);
    EXPECT_EQ(cpu.a, 0x14);
    EXPECT_EQ(GetFlagsByte(), 0x04);

    // Below 0x4000 the byte stays as it was, A still changes.
    cpu.hl = 0x0000;
    memory.banks[8][0] = 0x34;
    cpu.a = 0x12;
    RotateDigits<SimplifiedBus>(true);
    EXPECT_EQ(memory.banks[8][0], 0x34);
    EXPECT_EQ(cpu.a, 0x13);
}

TEST_F(FlagsTest, LoadsFromIAndRAndPortReadThroughC) {
    cpu.i = 0x28;
    cpu.iff2 = true;
    SetFlagsByte(0x13);
    OpLdAI();
    EXPECT_EQ(cpu.a, 0x28);
    EXPECT_EQ(GetFlagsByte(), 0x2D);

    // Zero has even parity, so the expected 0x40 without PV proves that PV comes from iff2.
    cpu.i = 0;
    cpu.iff2 = false;
    SetFlagsByte(0x00);
    OpLdAI();
    EXPECT_EQ(GetFlagsByte(), 0x40);

    // rLow may count past seven bits and is cut back to 0x7F by the load; bit 7 of A comes from
    // rHigh.
    cpu.rLow = 0x1FF;
    cpu.rHigh = 0x80;
    cpu.iff2 = true;
    SetFlagsByte(0x00);
    OpLdAR();
    EXPECT_EQ(cpu.rLow, 0x7Fu);
    EXPECT_EQ(cpu.a, 0xFF);
    EXPECT_EQ(GetFlagsByte(), 0xAC);

    keyboard.rows.fill(0xFF);
    keyboard.rows[0] = 0xA8;
    SetBC(0xFEFE);
    SetFlagsByte(0x01);
    EXPECT_EQ(OpInC<SimplifiedBus>(), 0xA8);
    EXPECT_EQ(GetFlagsByte(), 0xA9); // S, 5, 3; three bits set: odd parity
    // The keyboard is shared state, so the row goes back to no key pressed.
    keyboard.rows[0] = 0xFF;
}

// Every operand pair against the carry-chain form of the same rules: the half carry is bit 4
// and the overflow bit 7 of the XOR of operands and result.
TEST_F(FlagsTest, EightBitArithmeticAgreesWithTheCarryChainForEveryOperand) {
    for (int a = 0; a < 256; ++a)
        for (int n = 0; n < 256; ++n)
            for (int carry = 0; carry < 2; ++carry) {
                // Plain ints keep what the byte loses: sum >> 8 is the carry, and a negative
                // difference is the borrow.
                int sum = a + n + carry;
                int difference = a - n - carry;
                uint8_t s = uint8_t(sum), d = uint8_t(difference);
                // Addition overflows when both operands have the same sign and the result has the
                // other; subtraction, below, when the operand signs differ and the result's sign
                // is not that of a.
                uint8_t addFlags = uint8_t((s & 0xA8) | (s == 0 ? 0x40 : 0) | ((a ^ n ^ s) & 0x10) |
                                           (((a ^ ~n) & (a ^ s) & 0x80) ? 0x04 : 0) | (sum >> 8));
                uint8_t subFlags =
                    uint8_t((d & 0xA8) | (d == 0 ? 0x40 : 0) | ((a ^ n ^ d) & 0x10) |
                            (((a ^ n) & (a ^ d) & 0x80) ? 0x04 : 0) | 0x02 | (difference < 0));

                cpu.a = uint8_t(a);
                SetFlagsByte(uint8_t(carry));
                OpAdc(uint8_t(n));
                ASSERT_EQ(cpu.a, s) << a << " + " << n << " + " << carry;
                ASSERT_EQ(GetFlagsByte(), addFlags) << a << " + " << n << " + " << carry;

                cpu.a = uint8_t(a);
                SetFlagsByte(uint8_t(carry));
                OpSbc(uint8_t(n));
                ASSERT_EQ(cpu.a, d) << a << " - " << n << " - " << carry;
                ASSERT_EQ(GetFlagsByte(), subFlags) << a << " - " << n << " - " << carry;

                // CP ignores the incoming carry, so only the pass without carry has matching
                // subFlags. All flags are set beforehand to show that none leaks in.
                if (carry) continue;
                cpu.a = uint8_t(a);
                SetFlagsByte(0xFF);
                OpCp(uint8_t(n));
                ASSERT_EQ(cpu.a, a);
                // Bits 5 and 3 are swapped for those of the operand: 0x10 against 0x02 turns 0x1A
                // into 0x12.
                ASSERT_EQ(GetFlagsByte(), uint8_t((subFlags & ~0x28) | (n & 0x28)))
                    << a << " " << n;
            }
}

// DAA after ADD or SUB of two packed decimal numbers gives the decimal result and borrow.
TEST_F(FlagsTest, DaaCorrectsEveryDecimalSumAndDifference) {
    // Valid for 0 to 99 only: 42 becomes 0x42.
    auto bcd = [](int v) { return uint8_t(v / 10 * 16 + v % 10); };
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            cpu.a = bcd(x);
            OpAdd(bcd(y));
            // DAA relies on the H, N and C left by the operation just before it, so nothing may
            // touch the flags in between. For 58 + 67 the sum is 0xBF, and adding 0x66 gives 0x25
            // with carry.
            OpDaa();
            ASSERT_EQ(cpu.a, bcd((x + y) % 100)) << x << " + " << y;
            ASSERT_EQ(cpu.flagC, x + y >= 100) << x << " + " << y;
            ASSERT_EQ(cpu.flagZ, (x + y) % 100 == 0);
            ASSERT_FALSE(cpu.flagN);

            cpu.a = bcd(x);
            OpSub(bcd(y));
            OpDaa();
            // Adding 100 keeps the remainder from going negative: 3 - 5 wraps to 98, and the carry
            // reports the borrow.
            ASSERT_EQ(cpu.a, bcd((x - y + 100) % 100)) << x << " - " << y;
            ASSERT_EQ(cpu.flagC, x < y) << x << " - " << y;
            ASSERT_TRUE(cpu.flagN);
        }
}
