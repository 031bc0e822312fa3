#include "disassembler/trace_line.h"

#include "disassembler/disassembler.h"

#include <string_view>

namespace {

constexpr const char* hexDigits = "0123456789ABCDEF";

class LineWriter {
  public:
    explicit LineWriter(std::span<char, traceLineCapacity> line) : out(line.data()) {}

    size_t Size() const { return size; }
    void Put(char c) { out[size++] = c; }
    void Put(std::string_view text) {
        for (char c : text)
            out[size++] = c;
    }
    void Hex2(uint8_t value) {
        out[size++] = hexDigits[value >> 4];
        out[size++] = hexDigits[value & 15];
    }
    void Hex4(uint16_t value) {
        Hex2(uint8_t(value >> 8));
        Hex2(uint8_t(value));
    }
    void Decimal(uint32_t value) {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            out[size++] = digits[--count];
    }
    void Start(const TraceStep& step) {
        Decimal(step.tstate);
        Put('\t');
        Hex4(step.pc);
        Put('\t');
    }
    void Registers(const TraceStep& step) {
        const struct {
            const char* name;
            uint16_t value;
        } fields[7] = {{"AF=", step.af},  {" BC=", step.bc}, {" DE=", step.de}, {" HL=", step.hl},
                       {" IX=", step.ix}, {" IY=", step.iy}, {" SP=", step.sp}};
        for (const auto& field : fields) {
            Put(field.name);
            Hex4(field.value);
        }
        Put('\n');
    }

  private:
    char* out;
    size_t size = 0;
};

} // namespace

size_t FormatTraceLine(const TraceStep& step, const LabelTable* labels,
                       std::span<char, traceLineCapacity> line) {
    const Disassembly instruction = Disassemble(step.code, step.pc, labels);
    LineWriter writer(line);
    writer.Start(step);
    for (size_t i = 0; i < instruction.length; ++i) {
        if (i) writer.Put(' ');
        writer.Hex2(step.code[i]);
    }
    writer.Put('\t');
    writer.Put(instruction.Text());
    writer.Put('\t');
    writer.Registers(step);
    return writer.Size();
}

size_t FormatInterruptLine(const TraceStep& step, uint8_t mode,
                           std::span<char, traceLineCapacity> line) {
    LineWriter writer(line);
    writer.Start(step);
    writer.Put("\tinterrupt accepted, IM ");
    writer.Decimal(mode);
    writer.Put('\t');
    writer.Registers(step);
    return writer.Size();
}
