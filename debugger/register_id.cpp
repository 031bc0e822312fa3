/*
 * Maps names to registers and to parts of them. Halves and flags are not registers of their own:
 * an entry gives the containing register with a shift and a mask, which the expression evaluator
 * applies to the value it reads. The name and width tables depend on RegisterId and must change
 * along with it.
 */
#include "debugger/register_id.h"

#include <array>

namespace {

struct NamedField {
    std::string_view name;
    RegisterField field;
};

// The mask passes all 16 bits, so narrow registers such as IM come through exactly as the machine
// returns them.
constexpr RegisterField Whole(RegisterId id) {
    return {id, 0, 0xFFFF, false};
}
// With AF = 0x12C5, shifting by 8 and masking gives A = 0x12.
constexpr RegisterField High(RegisterId id) {
    return {id, 8, 0xFF, false};
}
constexpr RegisterField Low(RegisterId id) {
    return {id, 0, 0xFF, false};
}
// F is the low byte of AF, so the bit number in F serves as the shift: F = 0x40 gives 1 for ZF
// (bit 6) and 0 for CF.
constexpr RegisterField Flag(uint8_t bit) {
    return {RegisterId::AF, bit, 1, true};
}

using R = RegisterId;
// Names must be in capitals, as SameLetters expects. The size must match the entries: a spare one
// would have an empty name and match an empty search.
constexpr std::array<NamedField, 49> fields{{
    {"A", High(R::AF)},       {"F", Low(R::AF)},
    {"B", High(R::BC)},       {"C", Low(R::BC)},
    {"D", High(R::DE)},       {"E", Low(R::DE)},
    {"H", High(R::HL)},       {"L", Low(R::HL)},
    {"AF", Whole(R::AF)},     {"BC", Whole(R::BC)},
    {"DE", Whole(R::DE)},     {"HL", Whole(R::HL)},
    {"A'", High(R::AF2)},     {"F'", Low(R::AF2)},
    {"B'", High(R::BC2)},     {"C'", Low(R::BC2)},
    {"D'", High(R::DE2)},     {"E'", Low(R::DE2)},
    {"H'", High(R::HL2)},     {"L'", Low(R::HL2)},
    {"AF'", Whole(R::AF2)},   {"BC'", Whole(R::BC2)},
    {"DE'", Whole(R::DE2)},   {"HL'", Whole(R::HL2)},
    {"IX", Whole(R::IX)},     {"IY", Whole(R::IY)},
    {"IXH", High(R::IX)},     {"IXL", Low(R::IX)},
    {"IYH", High(R::IY)},     {"IYL", Low(R::IY)},
    {"SP", Whole(R::SP)},     {"PC", Whole(R::PC)},
    {"I", Whole(R::I)},       {"R", Whole(R::R)},
    {"IM", Whole(R::IM)},     {"IFF1", Whole(R::IFF1)},
    {"IFF2", Whole(R::IFF2)}, {"MEMPTR", Whole(R::MEMPTR)},
    {"WZ", Whole(R::MEMPTR)}, {"Q", Whole(R::Q)},
    {"SF", Flag(7)},          {"ZF", Flag(6)},
    {"YF", Flag(5)},          {"HF", Flag(4)},
    {"XF", Flag(3)},          {"PF", Flag(2)},
    {"VF", Flag(2)},          {"NF", Flag(1)},
    {"CF", Flag(0)},
}};

// Only a is converted to capitals, so the order of the arguments matters.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char lower = (a[i] >= 'a' && a[i] <= 'z') ? char(a[i] - 32) : a[i];
        if (lower != b[i]) return false;
    }
    return true;
}

} // namespace

std::string_view RegisterName(RegisterId id) {
    // Indexed by the enum's value, so the order must be that of RegisterId.
    static constexpr std::array<std::string_view, registerIdCount> names{
        "AF", "BC", "DE", "HL", "AF'", "BC'",  "DE'",  "HL'",    "IX", "IY",
        "SP", "PC", "I",  "R",  "IM",  "IFF1", "IFF2", "MEMPTR", "Q"};
    return names[size_t(id)];
}

int RegisterBits(RegisterId id) {
    switch (id) {
    case RegisterId::I:
    case RegisterId::R:
    case RegisterId::Q: return 8;
    case RegisterId::IM: return 2;
    case RegisterId::IFF1:
    case RegisterId::IFF2: return 1;
    // A new register narrower than 16 bits needs its own case above.
    default: return 16;
    }
}

std::optional<RegisterField> FindRegisterField(std::string_view name) {
    for (const NamedField& entry : fields)
        if (SameLetters(name, entry.name)) return entry.field;
    return std::nullopt;
}
