/*
 * Turns typed text into a 16-bit address through the expression parser; on failure it returns
 * false and leaves address as it was.
 */
#include "debugger/address_text.h"

#include "debugger/expression.h"

bool EvaluateAddress(std::string_view text, const MachineView& machine, const LabelTable* labels,
                     uint16_t& address, std::string& error) {
    Expression expression;
    if (!ParseExpression(text, labels, expression, error)) return false;
    if (expression.Empty()) {
        error = "No address given";
        return false;
    }
    // The cast keeps the low 16 bits, so 0x8000+0x8001 gives 1.
    address = uint16_t(expression.Evaluate(machine));
    return true;
}
