#pragma once
// The debugger's expressions, for breakpoint conditions, watches and addresses typed in:
//   A == 0x10 && HL >= 0x8000      (0x5C3A) != 0      !ZF || W(SP) == 0x1234
// - numbers: decimal, 0x.., $.., #.. or ..h (starting with a digit: 0FFh), 0 to 0xFFFF;
// - registers in any case: A F B C D E H L, AF BC DE HL, the alternates A' .. HL', IX IY IXH
//   IXL IYH IYL, SP PC I R IM IFF1 IFF2, MEMPTR (or WZ) and Q; flags SF ZF YF HF XF PF (or
//   VF) NF CF, each 0 or 1;
// - names of a label table given to the parser;
// - (value) is the byte at that address, as in Z80 assembly: (HL), (IX+5), (0x5C3A);
//   W(value) is the little-endian word there;
// - parentheses around a condition group it: (A == 1 || B == 2) && C == 0;
// - operators, loosest first: ||, &&, !, the comparisons == != < <= > >= (a single = is ==
//   too), the bitwise | ^ &, + and -, and the unary - and ~. Values are signed 32-bit; a
//   condition is 1 or 0, and any value other than 0 counts as true.
// The text is parsed once into a short postfix program that evaluates without allocating.
#include "debugger/register_id.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class LabelTable;

class Expression {
  public:
    enum class Op : uint8_t {
        Number,   // push operand
        Register, // push (register >> shift) & operand
        Byte,     // replace the address on top with the byte there
        Word,     // ... with the word there
        Negate,
        Complement,
        Not,
        Add,
        Subtract,
        BitAnd,
        BitOr,
        BitXor,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        And,
        Or,
    };
    struct Step {
        Op op;
        RegisterId id;
        uint8_t shift;
        uint16_t operand;
    };
    static constexpr size_t capacity = 64; // steps; longer texts are refused

    // True for an expression with no steps (the empty text), which evaluates to 1.
    bool Empty() const { return count == 0; }
    // Whether the value is a truth (a comparison, && || !, or a flag), shown as true/false.
    bool IsCondition() const { return condition; }
    std::string_view Text() const { return text; }

    // Template over any machine view with `uint16_t Register(RegisterId) const` and
    // `uint8_t Peek(uint16_t) const`.
    template <typename View> int32_t Evaluate(const View& view) const;

  private:
    friend class ExpressionParser;
    std::array<Step, capacity> steps{};
    uint8_t count = 0;
    bool condition = false;
    std::string text;
};

// Parses text into expression. On an error returns false with a message ("Unknown name
// 'FOO' at column 6") and leaves expression as it was.
bool ParseExpression(std::string_view text, const LabelTable* labels, Expression& expression,
                     std::string& error);

template <typename View> int32_t Expression::Evaluate(const View& view) const {
    if (count == 0) return 1;
    int32_t stack[capacity];
    int top = -1;
    for (uint8_t i = 0; i < count; ++i) {
        const Step& step = steps[i];
        switch (step.op) {
        case Op::Number: stack[++top] = step.operand; break;
        case Op::Register:
            stack[++top] = int32_t((uint32_t(view.Register(step.id)) >> step.shift) & step.operand);
            break;
        case Op::Byte: stack[top] = view.Peek(uint16_t(stack[top])); break;
        case Op::Word: {
            const uint16_t address = uint16_t(stack[top]);
            stack[top] = view.Peek(address) | view.Peek(uint16_t(address + 1)) << 8;
            break;
        }
        case Op::Negate: stack[top] = int32_t(0u - uint32_t(stack[top])); break;
        case Op::Complement: stack[top] = ~stack[top]; break;
        case Op::Not: stack[top] = stack[top] == 0; break;
        default: {
            const int32_t b = stack[top--];
            int32_t& a = stack[top];
            switch (step.op) {
            case Op::Add: a = int32_t(uint32_t(a) + uint32_t(b)); break;
            case Op::Subtract: a = int32_t(uint32_t(a) - uint32_t(b)); break;
            case Op::BitAnd: a &= b; break;
            case Op::BitOr: a |= b; break;
            case Op::BitXor: a ^= b; break;
            case Op::Equal: a = a == b; break;
            case Op::NotEqual: a = a != b; break;
            case Op::Less: a = a < b; break;
            case Op::LessOrEqual: a = a <= b; break;
            case Op::Greater: a = a > b; break;
            case Op::GreaterOrEqual: a = a >= b; break;
            case Op::And: a = a != 0 && b != 0; break;
            case Op::Or: a = a != 0 || b != 0; break;
            default: break;
            }
        }
        }
    }
    return stack[0];
}
