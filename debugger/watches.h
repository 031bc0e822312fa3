#pragma once
// Watches: expressions shown with their values whenever the machine stops.
#include "debugger/expression.h"

#include <string>
#include <string_view>
#include <vector>

class LabelTable;

class WatchList {
  public:
    // Adds the expression of text; false with the parser's message when it is not one.
    bool Add(std::string_view text, const LabelTable* labels, std::string& error);
    bool Remove(size_t index);
    void Clear() { list.clear(); }
    const std::vector<Expression>& All() const { return list; }

  private:
    std::vector<Expression> list;
};

// A watch's value as shown: "true"/"false" for a condition, otherwise hex and decimal,
// "0x3C (60)", "0x1234 (4660)", and a negative value as "-5".
std::string FormatWatchValue(const Expression& expression, int32_t value);
