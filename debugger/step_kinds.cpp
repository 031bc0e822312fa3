#include "debugger/step_kinds.h"

#include "disassembler/disassembler.h"

namespace {

StepKind KindOf(std::span<const uint8_t> code) {
    const uint8_t op = code[0];
    if (op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7) return StepKind::Call;
    if (op == 0x10 || op == 0x76) return StepKind::Repeat;
    if (op == 0xC9 || (op & 0xC7) == 0xC0) return StepKind::Return;
    if (op == 0xED && code.size() > 1) {
        const uint8_t ed = code[1];
        if (ed >= 0xB0 && ed <= 0xBB && (ed & 0x04) == 0) return StepKind::Repeat;
        if ((ed & 0xC7) == 0x45) return StepKind::Return;
    }
    return StepKind::Plain;
}

} // namespace

InstructionStep ClassifyStep(std::span<const uint8_t> code) {
    InstructionStep step;
    if (code.empty()) return step;
    // A DD or FD before an opcode it does not change runs as part of that opcode, and is
    // disassembled as a byte of its own.
    size_t skipped = 0;
    while (skipped + 1 < code.size() && (code[skipped] == 0xDD || code[skipped] == 0xFD) &&
           Disassemble(code.subspan(skipped), 0).length == 1)
        ++skipped;
    // What follows is the instruction itself; a DD or FD still first changes it, and no
    // instruction so changed calls, repeats or returns.
    const std::span<const uint8_t> rest = code.subspan(skipped);
    step.kind = KindOf(rest);
    step.length = uint8_t(skipped + Disassemble(rest, 0).length);
    return step;
}
