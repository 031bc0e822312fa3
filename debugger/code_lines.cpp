/*
 * Lists instructions by decoding them through MachineView::Peek, each starting where the one
 * before ends. The search backwards repeats such walks from earlier starts and keeps the last
 * start it passed. Addresses wrap from 0xFFFF to 0.
 */
#include "debugger/code_lines.h"

namespace {
uint8_t LengthAt(uint16_t address, const MachineView& machine) {
    return DisassembleAt(address, [&](uint16_t a) { return machine.Peek(a); }).length;
}
} // namespace

std::vector<CodeLine> CodeLinesFrom(uint16_t address, size_t count, const MachineView& machine,
                                    const LabelTable* labels) {
    std::vector<CodeLine> lines(count);
    for (CodeLine& line : lines) {
        line.address = address;
        line.instruction = DisassembleAt(
            address, [&](uint16_t a) { return machine.Peek(a); }, labels);
        address = uint16_t(address + line.instruction.length);
    }
    return lines;
}

uint16_t InstructionBefore(uint16_t address, const MachineView& machine) {
    constexpr int reach = 16;
    for (int back = reach; back > 0; --back) {
        uint16_t at = uint16_t(address - back), last = at;
        // Bytes are counted instead of comparing addresses, so a walk across the wrap still ends
        // correctly. One that oversteps, say 17 bytes for back = 16, is rejected.
        int walked = 0;
        while (walked < back) {
            last = at;
            const uint8_t length = LengthAt(at, machine);
            at = uint16_t(at + length);
            walked += length;
        }
        if (walked == back) return last;
    }
    return uint16_t(address - 1);
}
