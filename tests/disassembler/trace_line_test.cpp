/*
 * Checks the exact text of trace lines: T-state, PC, code bytes and instruction separated by tabs,
 * then the registers. Each step is built with the same register values, so an expected line is its
 * own front part followed by one shared ending.
 */
#include "disassembler/trace_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TraceStep Step(uint32_t tstate, uint16_t pc, std::array<uint8_t, 4> code) {
    TraceStep step;
    step.tstate = tstate;
    step.pc = pc;
    for (size_t i = 0; i < 4; ++i)
        step.code[i] = code[i];
    // These values must agree with the registers text below. Those with leading zeros show that
    // four digits are printed.
    step.af = 0x0044;
    step.bc = 0x1234;
    step.de = 0xABCD;
    step.hl = 0x5C3A;
    step.ix = 0x0000;
    step.iy = 0x5C3A;
    step.sp = 0xFF4A;
    return step;
}

std::string Line(const TraceStep& step, const LabelTable* labels = nullptr) {
    std::array<char, traceLineCapacity> buffer;
    // The string is built from a pointer and the returned length, so the buffer needs no
    // terminating zero.
    return {buffer.data(), FormatTraceLine(step, labels, buffer)};
}

const char* registers = "AF=0044 BC=1234 DE=ABCD HL=5C3A IX=0000 IY=5C3A SP=FF4A\n";

TEST(TraceLine, InstructionLines) {
    const struct {
        TraceStep step;
        std::string line;
    } cases[] = {
        {Step(0, 0x0000, {0xF3, 0xAF, 0x11, 0xFF}), "0\t0000\tF3\tDI\t"},
        {Step(69887, 0x8000, {0xDD, 0x21, 0x00, 0x80}), "69887\t8000\tDD 21 00 80\tLD IX,0x8000\t"},
        {Step(4294967295u, 0xFFFF, {0x18, 0xFE, 0, 0}), "4294967295\tFFFF\t18 FE\tJR 0xFFFF\t"},
        {Step(1234, 0x8000, {0xDD, 0x00, 0, 0}), "1234\t8000\tDD\tDEFB 0xDD\t"},
    };
    // Just the instruction's own bytes are shown of the four given. JR at 0xFFFF with 0xFE (-2)
    // goes to 0xFFFF + 2 - 2, its own address.
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.step), c.line + registers);

    LabelTable labels;
    labels.Add("main", 0x8000);
    EXPECT_EQ(Line(Step(10, 0x8003, {0xC3, 0x00, 0x80, 0}), &labels),
              std::string("10\t8003\tC3 00 80\tJP main\t") + registers);
}

TEST(TraceLine, InterruptAcceptanceIsALineOfItsOwn) {
    std::array<char, traceLineCapacity> buffer;
    const TraceStep step = Step(3, 0x15E6, {0x76, 0, 0, 0});
    const std::string line(buffer.data(), FormatInterruptLine(step, 1, buffer));
    EXPECT_EQ(line, std::string("3\t15E6\t\tinterrupt accepted, IM 1\t") + registers);
}

TEST(TraceLine, TheLongestLineFits) {
    LabelTable labels;
    labels.Add(std::string(LabelTable::maxNameLength, 'x'), 0xFFFF);
    // Ten digits of T-state, four code bytes and a label of the greatest length as the operand
    // make each column wide.
    TraceStep step = Step(4294967295u, 0xFFFF, {0xED, 0x43, 0xFF, 0xFF});
    const std::string line = Line(step, &labels);
    EXPECT_LE(line.size(), traceLineCapacity);
    // The name must be there whole, so the line may not fit by being cut.
    EXPECT_NE(line.find(std::string(LabelTable::maxNameLength, 'x')), std::string::npos);
}

} // namespace
