#include "disassembler/label_table.h"

bool LabelTable::Add(std::string_view name, uint16_t value) {
    if (name.empty() || name.size() > maxNameLength) return false;
    names.emplace(value, std::string(name));
    return true;
}
