// The instruction trace's formatter: one second of a busy 48K program, about 1.2 million
// instructions, disassembled, formatted and written to a file, with and without a label table.
// The instructions are those of the 48K ROM in the order they stand, with registers and
// T-states that change from line to line.
#include "bench/bench.h"
#include "disassembler/disassembler.h"
#include "disassembler/trace_line.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t linesPerSecond = 1200000;

std::vector<TraceStep> RomInstructions(const std::vector<uint8_t>& rom) {
    std::vector<TraceStep> steps;
    for (size_t address = 0; address + 4 <= rom.size();) {
        TraceStep step;
        step.pc = uint16_t(address);
        std::copy_n(rom.begin() + long(address), 4, step.code);
        steps.push_back(step);
        address += Disassemble(step.code, step.pc).length;
    }
    return steps;
}

// Seconds for one second's lines, written through a stdio buffer into a temporary file.
double TraceSeconds(const std::vector<TraceStep>& program, const LabelTable* labels) {
    FILE* file = std::tmpfile();
    if (!file) return 0;
    std::vector<char> fileBuffer(1 << 20);
    std::setvbuf(file, fileBuffer.data(), _IOFBF, fileBuffer.size());
    std::array<char, traceLineCapacity> line;
    const auto start = std::chrono::steady_clock::now();
    uint32_t tstate = 0;
    for (size_t i = 0; i < linesPerSecond; ++i) {
        TraceStep step = program[i % program.size()];
        tstate = (tstate + 7) % 69888;
        step.tstate = tstate;
        step.af = uint16_t(i * 0x0101);
        step.bc = uint16_t(i * 3);
        step.de = uint16_t(i * 5);
        step.hl = uint16_t(i * 7);
        step.ix = uint16_t(i);
        step.iy = 0x5C3A;
        step.sp = uint16_t(0xFF40 - (i & 31));
        std::fwrite(line.data(), 1, FormatTraceLine(step, labels, line), file);
    }
    std::fflush(file);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::fclose(file);
    return seconds.count();
}

double BestMilliseconds(const std::vector<TraceStep>& program, const LabelTable* labels) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, TraceSeconds(program, labels) * 1000);
    return best;
}

std::vector<BenchRow> BenchTrace() {
    std::ifstream file(MIRELT_BINARY_DIR "/bin/spectrum.rom", std::ios::binary);
    const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
    if (rom.size() < 16384) return {{"trace: 1.2M lines", 0, "-", "no 48K ROM in the build"}};
    const std::vector<TraceStep> program = RomInstructions(rom);

    LabelTable labels; // a label every 16 bytes of the ROM
    for (uint32_t address = 0; address < 0x4000; address += 16)
        labels.Add("label_" + std::to_string(address), uint16_t(address));

    const double plain = BestMilliseconds(program, nullptr);
    const double labelled = BestMilliseconds(program, &labels);
    const std::string note = "one second of a busy 48K program; target well under 1000";
    return {{"trace: 1.2M lines", plain, "ms", note},
            {"trace: 1.2M lines, 1024 labels", labelled, "ms", note}};
}

} // namespace

MIRELT_BENCH(trace, BenchTrace);
