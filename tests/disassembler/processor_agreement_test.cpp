// The disassembler's lengths against the processor's: for every opcode of every page, one step
// of the processor must move PC past exactly the bytes the disassembly shows, so that a trace's
// lines follow the steps. Instructions that set PC themselves (jumps, calls, returns, HALT and
// the repeating block instructions) and codes the processor reports as unknown are left out.
#include "disassembler/disassembler.h"
#include "processor/cpu_fixture.h"
#include "spectrum/frame_loop.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

bool SetsPC(std::string_view text) {
    for (std::string_view start : {"JP", "JR", "DJNZ", "CALL", "RET", "RST", "HALT"})
        if (text.starts_with(start)) return true;
    for (std::string_view repeat : {"LDIR", "LDDR", "CPIR", "CPDR", "INIR", "INDR", "OTIR", "OTDR"})
        if (text == repeat) return true;
    return false;
}

std::vector<std::vector<uint8_t>> EveryOpcode() {
    std::vector<std::vector<uint8_t>> codes;
    // Operand bytes after each opcode: a displacement, then an immediate.
    for (int op = 0; op < 256; ++op) {
        codes.push_back({uint8_t(op), 0x05, 0x06, 0x07});
        codes.push_back({0xCB, uint8_t(op), 0x05, 0x06});
        codes.push_back({0xED, uint8_t(op), 0x05, 0x06});
        for (uint8_t prefix : {0xDD, 0xFD}) {
            codes.push_back({prefix, uint8_t(op), 0x05, 0x06});
            codes.push_back({prefix, 0xCB, 0x05, uint8_t(op)});
        }
    }
    return codes;
}

class ProcessorAgreement : public CpuTest {};

TEST_F(ProcessorAgreement, OneStepCoversTheDisassembledBytes) {
    int compared = 0;
    for (const std::vector<uint8_t>& code : EveryOpcode()) {
        const Disassembly disassembly = Disassemble(code, 0x8000);
        if (SetsPC(disassembly.Text())) continue;
        ClearRegisters();
        for (size_t i = 0; i < code.size(); ++i)
            WriteByte(uint32_t(0x8000 + i), code[i]);
        cpu.pc = 0x8000;
        frameClock.tstateCounter = -1000;
        TestPlatform().Clear();
        StepInstruction();
        if (!TestPlatform().messages.empty()) continue; // an unknown code
        EXPECT_EQ(cpu.pc, 0x8000 + disassembly.length)
            << disassembly.Text() << " from " << std::hex << int(code[0]) << " " << int(code[1]);
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

} // namespace
