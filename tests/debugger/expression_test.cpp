// The debugger's expression language: numbers in every notation, registers, halves and flags,
// memory bytes and words, operators with their precedence, and the errors a typed text gets.
#include "debugger/expression.h"
#include "disassembler/label_table.h"
#include "fake_machine.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a machine with known registers and memory. The register pairs mostly hold two
// different bytes, so a mix-up of halves or of main and alternate registers changes the result.
class ExpressionTest : public ::testing::Test {
  protected:
    // F is 0xC1, which is 0x80 for sign, 0x40 for zero and 0x01 for carry; the other flags read as
    // 0. IX is 0x9000, so the bytes at 0x9005 and 0x8FFF serve IX+5 and IX-1, and the two at
    // 0xFF00 form the word 0x1234 at SP.
    void SetUp() override {
        using R = RegisterId;
        machine.Set(R::AF, 0x10C1); // A 0x10; F: S Z, C
        machine.Set(R::BC, 0x0203);
        machine.Set(R::DE, 0x0405);
        machine.Set(R::HL, 0x8000);
        machine.Set(R::AF2, 0xAA55);
        machine.Set(R::HL2, 0x1234);
        machine.Set(R::IX, 0x9000);
        machine.Set(R::IY, 0x5C3A);
        machine.Set(R::SP, 0xFF00);
        machine.Set(R::PC, 0x8003);
        machine.Set(R::I, 0x3F);
        machine.Set(R::R, 0x7E);
        machine.Set(R::IM, 1);
        machine.Set(R::IFF1, 1);
        machine.Set(R::MEMPTR, 0x4321);
        machine.memory[0x8000] = 0x42;
        machine.memory[0x9005] = 0x77;
        machine.memory[0x8FFF] = 0x66;
        machine.memory[0x5C3A] = 0xFF;
        machine.memory[0xFF00] = 0x34;
        machine.memory[0xFF01] = 0x12;
        // The second step of ((0x8000)): the byte at 0x8000 is 0x42, and the byte at 0x0042 is
        // this 0x99.
        machine.memory[0x0042] = 0x99;
        labels.Add("Main_Loop", 0x8000);
    }

    // Parses with the labels and evaluates against the fixture's machine. The result is signed and
    // wider than a register, so 1 + 2 - 4 stays -1 and is not wrapped to 0xFFFF.
    int32_t Value(const char* text) {
        Expression expression;
        std::string error;
        EXPECT_TRUE(ParseExpression(text, &labels, expression, error)) << text << ": " << error;
        return expression.Evaluate(machine);
    }

    FakeMachine machine;
    LabelTable labels;
};

TEST_F(ExpressionTest, ValuesOfEveryKind) {
    // C is the register and CF the carry flag. Brackets around a value read memory, but around a
    // condition they only group: !(A == 16) is !1, which is 0. Bit operators bind tighter than
    // comparisons, unlike in C, so A & 0x80 == 0 is (0x10 & 0x80) == 0 and gives 1. Sums run from
    // left to right: HL - 1 + 1 is 0x8000, where grouping from the right would give 0x7FFE. A
    // single = compares just as == does.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        // numbers
        {"16", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"$10", 16},
        {"#FF", 255},
        {"10h", 16},
        {"0FFh", 255},
        {"65535", 0xFFFF},
        // registers, halves, alternates, flags
        {"A", 0x10},
        {"f", 0xC1},
        {"AF", 0x10C1},
        {"B", 2},
        {"C", 3},
        {"bc", 0x0203},
        {"D", 4},
        {"E", 5},
        {"H", 0x80},
        {"L", 0},
        {"A'", 0xAA},
        {"F'", 0x55},
        {"HL'", 0x1234},
        {"IXH", 0x90},
        {"IXL", 0},
        {"IYL", 0x3A},
        {"SP", 0xFF00},
        {"PC", 0x8003},
        {"I", 0x3F},
        {"R", 0x7E},
        {"IM", 1},
        {"IFF1", 1},
        {"IFF2", 0},
        {"MEMPTR", 0x4321},
        {"WZ", 0x4321},
        {"SF", 1},
        {"ZF", 1},
        {"YF", 0},
        {"HF", 0},
        {"XF", 0},
        {"PF", 0},
        {"VF", 0},
        {"NF", 0},
        {"CF", 1},
        // memory, as in Z80 assembly
        {"(0x5C3A)", 0xFF},
        {"(HL)", 0x42},
        {"(IX+5)", 0x77},
        {"(IX-1)", 0x66},
        {"W(SP)", 0x1234},
        {"w(0xFF00)", 0x1234},
        {"((0x8000))", 0x99},
        // labels, in any case
        {"main_loop", 0x8000},
        {"(MAIN_LOOP)", 0x42},
        // arithmetic and bits
        {"1 + 2 - 4", -1},
        {"-A", -16},
        {"~0 & 0xFF", 0xFF},
        {"A | 1", 0x11},
        {"A ^ 0x11", 1},
        {"HL - 1 + 1", 0x8000},
        // comparisons and logic, loosest first: || && ! comparisons bits sums
        {"A == 0x10 && HL >= 0x8000", 1},
        {"(0x5C3A) != 0", 1},
        {"A = 16", 1},
        {"A < 16", 0},
        {"A <= 16", 1},
        {"A > 15", 1},
        {"A >= 17", 0},
        {"A != 16", 0},
        {"A == 1 || B == 2 && C == 0", 0},
        {"(A == 1 || B == 2) && C == 3", 1},
        {"!ZF", 0},
        {"!A == 0", 1},
        {"!(A == 16)", 0},
        {"ZF && CF", 1},
        {"A & 0x80 == 0", 1},
        {"1 + 1 == 2", 1},
        {"-1 < 0", 1},
        // blanks anywhere, none needed
        {"  A==16&&B==2 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.text), c.value) << c.text;
}

TEST_F(ExpressionTest, ConditionsAreToldFromValues) {
    // The outermost operation decides. ZF alone is a condition, but ZF + 1 is a sum and so a
    // value; brackets keep a condition one, while (HL) is a byte from memory.
    const struct {
        const char* text;
        bool condition;
    } cases[] = {{"A == 1", true}, {"ZF", true},    {"!A", true},        {"(A == 1)", true},
                 {"A", false},     {"(HL)", false}, {"A & 0x80", false}, {"ZF + 1", false}};
    for (const auto& c : cases) {
        Expression expression;
        std::string error;
        ASSERT_TRUE(ParseExpression(c.text, nullptr, expression, error)) << error;
        EXPECT_EQ(expression.IsCondition(), c.condition) << c.text;
        // The text is kept as it was typed, which is what breakpoint descriptions show after "if".
        EXPECT_EQ(expression.Text(), c.text);
    }
}

TEST_F(ExpressionTest, EmptyTextAlwaysHolds) {
    Expression expression;
    std::string error;
    ASSERT_TRUE(ParseExpression("   ", nullptr, expression, error));
    EXPECT_TRUE(expression.Empty());
    // Evaluating to 1 makes a blank condition true, so it narrows nothing.
    EXPECT_EQ(expression.Evaluate(machine), 1);
}

TEST_F(ExpressionTest, ErrorsSayWhatAndWhere) {
    // Columns count from 1, and something missing at the end is reported one past the last
    // character: "A ==" has four, so column 5. A word that starts with a digit is taken whole, so
    // 12ab is one bad number and not 12 followed by a name.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"A ==", "A value is missing at column 5"},
        {"FOO == 1", "Unknown name 'FOO' at column 1"},
        {"(A == 1", "')' is missing at column 8"},
        {"W(SP", "')' is missing at column 5"},
        {"0x10000", "'0x10000' is not a number from 0 to 0xFFFF at column 1"},
        {"12ab", "'12ab' is not a number from 0 to 0xFFFF at column 1"},
        {"$", "'$' is not a number from 0 to 0xFFFF at column 1"},
        {"A B", "Unexpected 'B' at column 3"},
        {"A == 1)", "Unexpected ')' at column 7"},
        {"A * 2", "Unexpected '*' at column 3"},
        {"&& A", "Unexpected '&' at column 1"},
    };
    for (const auto& c : cases) {
        Expression expression;
        std::string error;
        // Fills the expression first, so that the failed parse has something it could spoil.
        ASSERT_TRUE(ParseExpression("A == 7", nullptr, expression, error));
        EXPECT_FALSE(ParseExpression(c.text, nullptr, expression, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(expression.Text(), "A == 7") << "a failed parse keeps the expression";
    }
}

TEST_F(ExpressionTest, LongTextsAreRefusedNotOverflowed) {
    std::string error;
    Expression expression;
    // With A in the middle this makes 401 characters, which the limit on length refuses.
    std::string deep(200, '(');
    EXPECT_FALSE(ParseExpression(deep + "A" + std::string(200, ')'), nullptr, expression, error));
    EXPECT_EQ(error, "The expression is too long");

    // Within the length, more steps than the program holds.
    std::string sum = "1";
    // Makes 41 numbers and 40 additions in only 81 characters. The message is the same as for a
    // text that is too long.
    for (int i = 0; i < 40; ++i)
        sum += "+1";
    EXPECT_FALSE(ParseExpression(sum, nullptr, expression, error));
    EXPECT_EQ(error, "The expression is too long");

    // Just 32 numbers and 31 additions, 63 in all, which must still be accepted and add up to 32.
    std::string fits = "1";
    for (int i = 0; i < 31; ++i)
        fits += "+1";
    ASSERT_TRUE(ParseExpression(fits, nullptr, expression, error)) << error;
    EXPECT_EQ(expression.Evaluate(machine), 32);
}

} // namespace
