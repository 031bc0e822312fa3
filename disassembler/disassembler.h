#pragma once
// The Z80 disassembler: the whole instruction set, documented and undocumented, in Zilog syntax
// with upper-case mnemonics and hex numbers written 0x.. (two digits for a byte, four for an
// address or word). Nothing is allocated: the text goes into the fixed-size result.
//
// Notation where assemblers differ:
// - the halves of IX and IY are IXH, IXL, IYH, IYL; CB 30-37 is SLL;
// - ED 70 is IN F,(C) (it sets the flags and keeps no result), ED 71 is OUT (C),0;
// - DD CB / FD CB forms that also load a register: RLC (IX+0x05),B and SET 1,(IY-0x02),A;
//   all eight BIT forms are BIT n,(IX+d);
// - (IX+d) shows d signed: (IX+0x7F), (IX-0x80), (IX+0x00);
// - relative jumps show their target address, JR NZ,0x8010;
// - bytes that execute as nothing are shown as the bytes they are, so that assembling the text
//   gives them back: a DD or FD before an opcode it does not change (another prefix, ED,
//   EX DE,HL, HALT, or an instruction without HL, H or L) is a line of its own, DEFB 0xDD,
//   after which the opcode disassembles as usual; an ED code with no instruction is
//   DEFB 0xED,0x00;
// - the ED duplicates show as the instruction they run: NEG, RETN, IM 0 (ED 4E, 6E), IM 1
//   (ED 76), IM 2 (ED 7E).
#include "disassembler/label_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct Disassembly {
    static constexpr size_t capacity = 96; // room for the longest line with the longest label

    uint8_t length = 0;  // bytes the instruction takes, 1 to 4 (0 only for no bytes at all)
    uint8_t size = 0;    // characters of text
    char text[capacity]; // NUL-terminated

    std::string_view Text() const { return {text, size}; }
};

// The instruction at the start of code, which sits at address. With labels, an address that
// matches a label exactly is shown by name: jump and call targets, 16-bit immediates and (nn)
// operands. An instruction that runs past the end of code is shown as DEFB of its first byte.
Disassembly Disassemble(std::span<const uint8_t> code, uint16_t address,
                        const LabelTable* labels = nullptr);

// The same through a reader of memory, read(uint16_t) -> uint8_t, called for the four bytes
// from address on (wrapping at 0xFFFF).
template <typename ReadByte>
Disassembly DisassembleAt(uint16_t address, ReadByte&& read, const LabelTable* labels = nullptr) {
    const uint8_t code[4] = {read(address), read(uint16_t(address + 1)),
                             read(uint16_t(address + 2)), read(uint16_t(address + 3))};
    return Disassemble(code, address, labels);
}
