/*
 * Turns text into postfix steps in one pass: a level calls the next tighter one for its operands
 * and emits its operator after them. The levels share the position, the steps so far and the first
 * error, and blanks are skipped after each accepted token. A failure is remembered instead of
 * thrown: Accept and ParsePrimary then give up, which ends the loops and unwinds the recursion.
 * The bool handed upwards also decides whether parentheses read memory.
 */
#include "debugger/expression.h"

#include "disassembler/label_table.h"
#include "disassembler/number_text.h"

#include <optional>
#include <utility>

// Recursive descent straight into postfix steps; each level returns whether what it parsed
// is a condition.
class ExpressionParser {
  public:
    ExpressionParser(std::string_view text, const LabelTable* labels)
        : text(text), labels(labels) {}

    // Text that is empty or only blanks succeeds with no steps. The caller's result is assigned
    // only at the end, so a failure halfway leaves it untouched.
    bool Parse(Expression& result, std::string& message) {
        Skip();
        if (text.size() > maxLength)
            FailWith(tooLong);
        else if (position < text.size()) {
            const bool condition = ParseOr();
            // The grammar can stop early, as at the second number in "1 2"; whatever is left over
            // is an error.
            if (!failed && position < text.size()) Fail("Unexpected '" + NextToken() + "'");
            parsed.condition = condition;
        }
        if (failed) {
            message = error;
            return false;
        }
        parsed.text = std::string(text);
        result = std::move(parsed);
        return true;
    }

  private:
    using Op = Expression::Op;
    // Bounds the parser's recursion as well as the steps.
    static constexpr size_t maxLength = 256;
    static constexpr const char* tooLong = "The expression is too long";

    void Skip() {
        while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
            ++position;
    }
    // Consumes the operator token when it is next (and not the start of a longer one).
    bool Accept(std::string_view token) {
        // Refusing everything after a failure is what stops the operator loops of all levels.
        if (failed || text.substr(position, token.size()) != token) return false;
        const size_t after = position + token.size();
        // The tighter levels run first, so without this check ParseBitAnd would take half of the
        // "&&" in "A && B" and then miss an operand.
        if (token.size() == 1 && after < text.size()) {
            const char next = text[after];
            if ((token == "&" && next == '&') || (token == "|" && next == '|') ||
                ((token == "<" || token == ">" || token == "!") && next == '='))
                return false;
        }
        position = after;
        Skip();
        return true;
    }
    // Needs position to be inside the text. A quote counts only after the first character, which
    // keeps AF' in one token.
    std::string NextToken() const {
        size_t end = position + 1;
        if (InName(text[position]) || text[position] == '$' || text[position] == '#')
            while (end < text.size() && (InName(text[end]) || text[end] == '\''))
                ++end;
        return std::string(text.substr(position, end - position));
    }
    void Fail(const std::string& what) {
        FailWith(what + " at column " + std::to_string(position + 1));
    }
    void FailWith(const std::string& message) {
        // The first error stands; later ones are only consequences of it while the recursion
        // unwinds.
        if (failed) return;
        failed = true;
        error = message;
    }
    // The limit also protects Evaluate, whose stack has the same capacity: a step pushes at most
    // one value.
    void Emit(Op op, RegisterId id = RegisterId::AF, uint8_t shift = 0, uint16_t operand = 0) {
        if (parsed.count == Expression::capacity) {
            FailWith(tooLong);
            return;
        }
        parsed.steps[parsed.count++] = {op, id, shift, operand};
    }

    // "A == 1 || B == 2" becomes A, 1, Equal, B, 2, Equal, Or. Both sides are evaluated, with no
    // jump past the second.
    bool ParseOr() {
        bool condition = ParseAnd();
        while (Accept("||")) {
            ParseAnd();
            Emit(Op::Or);
            condition = true;
        }
        return condition;
    }
    bool ParseAnd() {
        bool condition = ParseNot();
        while (Accept("&&")) {
            ParseNot();
            Emit(Op::And);
            condition = true;
        }
        return condition;
    }
    // Binds looser than the comparisons, so "!A == 1" means !(A == 1).
    bool ParseNot() {
        if (Accept("!")) {
            ParseNot();
            Emit(Op::Not);
            return true;
        }
        return ParseComparison();
    }
    // At most one comparison per level: in "A < B < C" the second "<" is left over and reported.
    // "==" has to be tried before "=", which Accept would otherwise match on its first half.
    bool ParseComparison() {
        const bool condition = ParseBitOr();
        static constexpr std::pair<std::string_view, Op> comparisons[] = {
            {"==", Op::Equal},       {"!=", Op::NotEqual},
            {"<=", Op::LessOrEqual}, {">=", Op::GreaterOrEqual},
            {"<", Op::Less},         {">", Op::Greater},
            {"=", Op::Equal}};
        for (const auto& [token, op] : comparisons)
            if (Accept(token)) {
                ParseBitOr();
                Emit(op);
                return true;
            }
        return condition;
    }
    bool ParseBitOr() {
        bool condition = ParseBitXor();
        while (Accept("|")) {
            ParseBitXor();
            Emit(Op::BitOr);
            condition = false;
        }
        return condition;
    }
    bool ParseBitXor() {
        bool condition = ParseBitAnd();
        while (Accept("^")) {
            ParseBitAnd();
            Emit(Op::BitXor);
            condition = false;
        }
        return condition;
    }
    bool ParseBitAnd() {
        bool condition = ParseSum();
        while (Accept("&")) {
            ParseSum();
            Emit(Op::BitAnd);
            condition = false;
        }
        return condition;
    }
    // Emitting inside the loop groups from the left: "10 - 3 - 2" becomes 10, 3, Subtract, 2,
    // Subtract, which is 5. Arithmetic on a flag gives a plain number, hence condition turns
    // false.
    bool ParseSum() {
        bool condition = ParseUnary();
        for (;;) {
            if (Accept("+")) {
                ParseUnary();
                Emit(Op::Add);
            } else if (Accept("-")) {
                ParseUnary();
                Emit(Op::Subtract);
            } else {
                return condition;
            }
            condition = false;
        }
    }
    bool ParseUnary() {
        if (Accept("-")) {
            ParseUnary();
            Emit(Op::Negate);
            return false;
        }
        if (Accept("~")) {
            ParseUnary();
            Emit(Op::Complement);
            return false;
        }
        return ParsePrimary();
    }
    bool ParsePrimary() {
        if (failed) return false;
        if (position >= text.size()) {
            Fail("A value is missing");
            return false;
        }
        // "(HL)" emits HL, Byte, while "(A == 1)" and "(ZF)" emit no Byte, because their inner
        // value is a truth.
        if (Accept("(")) {
            const bool condition = ParseOr();
            if (!failed && !Accept(")")) Fail("')' is missing");
            // A value in parentheses is the byte it addresses; a condition is only grouped.
            if (!condition) Emit(Op::Byte);
            return condition;
        }
        const char first = text[position];
        if (!InName(first) && first != '$' && first != '#') {
            Fail("Unexpected '" + NextToken() + "'");
            return false;
        }
        const size_t start = position;
        const std::string token = NextToken();
        // position moves on only once the number is accepted, so the error column points at its
        // start.
        if (!StartsName(first)) {
            const std::optional<uint16_t> value = NumberValue(token);
            if (!value) {
                Fail("'" + token + "' is not a number from 0 to 0xFFFF");
                return false;
            }
            position += token.size();
            Skip();
            Emit(Op::Number, RegisterId::AF, 0, *value);
            return false;
        }
        position += token.size();
        Skip();
        // Registers are looked up before labels, so a label called HL or A cannot be reached by
        // that name.
        if (const std::optional<RegisterField> field = FindRegisterField(token)) {
            Emit(Op::Register, field->id, field->shift, field->mask);
            return field->flag;
        }
        // Without a following parenthesis W is looked up as a label. These parentheses belong to
        // the operator and add no Byte: "W(SP)" emits SP, Word.
        if ((token == "W" || token == "w") && Accept("(")) {
            ParseOr();
            if (!failed && !Accept(")")) Fail("')' is missing");
            Emit(Op::Word);
            return false;
        }
        if (labels)
            if (const std::optional<uint16_t> value = labels->Value(token)) {
                Emit(Op::Number, RegisterId::AF, 0, *value);
                return false;
            }
        // Goes back to the start of the name, since Fail takes the column from position.
        position = start;
        Fail("Unknown name '" + token + "'");
        return false;
    }

    std::string_view text;
    // May be null, in which case only registers, flags and numbers are known.
    const LabelTable* labels;
    size_t position = 0;
    Expression parsed;
    bool failed = false;
    std::string error;
};

bool ParseExpression(std::string_view text, const LabelTable* labels, Expression& expression,
                     std::string& error) {
    return ExpressionParser(text, labels).Parse(expression, error);
}
