/*
 * Fills and searches two maps: names keep their spelling for display, and a copy in ASCII lower
 * case serves lookup by name.
 */
#include "disassembler/label_table.h"

namespace {
std::string LowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return lower;
}
} // namespace

bool LabelTable::Add(std::string_view name, uint16_t value) {
    if (name.empty() || name.size() > maxNameLength) return false;
    names.emplace(value, std::string(name));
    // emplace keeps an existing entry, so "Start" after "START" does not change the value.
    values.emplace(LowerCase(name), value);
    return true;
}

std::optional<uint16_t> LabelTable::Value(std::string_view name) const {
    const auto found = values.find(LowerCase(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
}
