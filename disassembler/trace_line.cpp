// Written through a local pointer into the caller's buffer: a char store may alias anything,
// so a writer object's own position would be stored and reloaded for every character.
#include "disassembler/trace_line.h"

#include "disassembler/disassembler.h"

#include <cstring>
#include <string_view>

namespace {

constexpr const char* hexDigits = "0123456789ABCDEF";

// Writes at out and returns the place just after, as the helpers below do, so calls can be
// chained. None of them checks for room or adds a NUL: the line buffer must hold everything.
char* PutText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutHex2(char* out, uint8_t value) {
    out[0] = hexDigits[value >> 4];
    out[1] = hexDigits[value & 15];
    return out + 2;
}

char* PutHex4(char* out, uint16_t value) {
    return PutHex2(PutHex2(out, uint8_t(value >> 8)), uint8_t(value));
}

char* PutDecimal(char* out, uint32_t value) {
    // Ten digits are enough for the largest uint32_t, 4294967295. They come lowest first, so 120
    // is stored as 0, 2, 1 and copied out backwards; the do loop gives a single digit for 0.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// T-state and PC, each followed by a tab.
char* PutStart(char* out, const TraceStep& step) {
    out = PutDecimal(out, step.tstate);
    *out++ = '\t';
    out = PutHex4(out, step.pc);
    *out++ = '\t';
    return out;
}

// The register fields and the line's end.
char* PutRegisters(char* out, const TraceStep& step) {
    static constexpr std::string_view layout =
        "AF=0000 BC=0000 DE=0000 HL=0000 IX=0000 IY=0000 SP=0000\n";
    std::memcpy(out, layout.data(), layout.size());
    const uint16_t values[7] = {step.af, step.bc, step.de, step.hl, step.ix, step.iy, step.sp};
    // A field such as "AF=0000 " is eight characters with its digits at offset 3, so BC's go to 11
    // and SP's to 51. PutHex4 overwrites just the four zeros.
    for (int i = 0; i < 7; ++i)
        PutHex4(out + 3 + i * 8, values[i]);
    return out + layout.size();
}

} // namespace

size_t FormatTraceLine(const TraceStep& step, const LabelTable* labels,
                       std::span<char, traceLineCapacity> line) {
    const Disassembly instruction = Disassemble(step.code, step.pc, labels);
    char* out = PutStart(line.data(), step);
    // Shows only the bytes the instruction takes, not all that step.code holds.
    for (size_t i = 0; i < instruction.length; ++i) {
        if (i) *out++ = ' ';
        out = PutHex2(out, step.code[i]);
    }
    *out++ = '\t';
    out = PutText(out, instruction.Text());
    *out++ = '\t';
    return size_t(PutRegisters(out, step) - line.data());
}

size_t FormatInterruptLine(const TraceStep& step, uint8_t mode,
                           std::span<char, traceLineCapacity> line) {
    char* out = PutStart(line.data(), step);
    // The leading tab ends an empty bytes field, which keeps the registers in the same column as
    // on an instruction line.
    out = PutText(out, "\tinterrupt accepted, IM ");
    out = PutDecimal(out, mode);
    *out++ = '\t';
    return size_t(PutRegisters(out, step) - line.data());
}
