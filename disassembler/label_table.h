#pragma once
// Names for addresses, loaded from an assembler's label file. The disassembler shows a name in
// place of a number that one matches exactly.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class LabelTable {
  public:
    // Longer names are refused, so that a disassembled line always has room for its label.
    static constexpr size_t maxNameLength = 63;

    // False for an empty or too long name. Of several names for one value the first is kept.
    bool Add(std::string_view name, uint16_t value);
    // The name for the value, or an empty view.
    std::string_view Find(uint16_t value) const {
        const auto found = names.find(value);
        return found == names.end() ? std::string_view() : std::string_view(found->second);
    }
    // The value of a name, matched in any case (a label typed into the debugger).
    std::optional<uint16_t> Value(std::string_view name) const;
    size_t Size() const { return names.size(); }
    bool Empty() const { return names.empty(); }

  private:
    std::map<uint16_t, std::string> names;
    std::map<std::string, uint16_t, std::less<>> values; // by the name in lower case
};
