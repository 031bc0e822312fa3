/*
 * Parses watch expressions into a list and formats their values; a text that is empty or fails to
 * parse leaves the list unchanged.
 */
#include "debugger/watches.h"

#include <cstdio>

bool WatchList::Add(std::string_view text, const LabelTable* labels, std::string& error) {
    Expression expression;
    if (!ParseExpression(text, labels, expression, error)) return false;
    if (expression.Empty()) {
        error = "The watch has no expression";
        return false;
    }
    list.push_back(std::move(expression));
    return true;
}

bool WatchList::Remove(size_t index) {
    if (index >= list.size()) return false;
    list.erase(list.begin() + long(index));
    return true;
}

std::string FormatWatchValue(const Expression& expression, int32_t value) {
    if (expression.IsCondition()) return value ? "true" : "false";
    // Negatives leave here, so the hex below sees only zero and up: 255 gives 0xFF (255), 256
    // gives 0x0100 (256).
    if (value < 0) return std::to_string(value);
    char text[32];
    std::snprintf(text, sizeof text, value < 0x100 ? "0x%02X (%d)" : "0x%04X (%d)", unsigned(value),
                  int(value));
    return text;
}
