#pragma once
// The processor's registers as the debugger names them. The machine answers for these; the
// 8-bit halves and the flags are taken from them (A and F from AF, IXH from IX, ...).
#include <cstdint>
#include <optional>
#include <string_view>

enum class RegisterId : uint8_t {
    AF,
    BC,
    DE,
    HL,
    AF2, // the alternate set, AF' to HL'
    BC2,
    DE2,
    HL2,
    IX,
    IY,
    SP,
    PC,
    I,
    R,
    IM,
    IFF1,
    IFF2,
    MEMPTR, // WZ; kept in exact-hardware mode only
    Q,      // the flags the last instruction left, exact-hardware mode only
};
constexpr int registerIdCount = int(RegisterId::Q) + 1;

// "AF", "AF'", "MEMPTR", ...
std::string_view RegisterName(RegisterId id);
// Bits of the register: 16 for the pairs, the index registers, SP, PC and MEMPTR; 8 for I, R
// and Q; 2 for IM; 1 for the flip-flops.
int RegisterBits(RegisterId id);

// A name in a debugger expression: a register, an 8-bit half or a flag, in any case. A flag
// is one bit of F: SF ZF YF (bit 5) HF XF (bit 3) PF or VF NF CF.
struct RegisterField {
    RegisterId id;
    uint8_t shift; // the field is (register >> shift) & mask
    uint16_t mask;
    bool flag;
};
std::optional<RegisterField> FindRegisterField(std::string_view name);
