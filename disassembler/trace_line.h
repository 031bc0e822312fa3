#pragma once
// One line of an instruction trace, tab-separated:
//   T-state in the frame, PC (4 hex digits), the instruction's bytes ("DD 21 00 80"), its
//   disassembly, and "AF=1234 BC=1234 DE=1234 HL=1234 IX=1234 IY=1234 SP=1234",
// the registers as the instruction finds them. An accepted interrupt has a line of its own
// with no bytes and "interrupt accepted, IM 1" in place of the disassembly.
// The caller fills the numbers in; the formatter writes into a fixed buffer and allocates
// nothing, so that a trace can run at full speed.
#include "disassembler/label_table.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct TraceStep {
    uint32_t tstate = 0; // within the frame
    uint16_t pc = 0;
    uint8_t code[4] = {}; // the bytes from PC on
    uint16_t af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0, sp = 0;
};

constexpr size_t traceLineCapacity = 192;

// The line, ending in '\n'; returns its length.
size_t FormatTraceLine(const TraceStep& step, const LabelTable* labels,
                       std::span<char, traceLineCapacity> line);
// The line for an interrupt accepted in mode (0 to 2), with step.pc the address it returns to
// and step.code unused.
size_t FormatInterruptLine(const TraceStep& step, uint8_t mode,
                           std::span<char, traceLineCapacity> line);
