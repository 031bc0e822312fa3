#pragma once
// What stepping needs to know of an instruction: whether Step Over runs through it (a call,
// or an instruction that repeats or waits at its own address) and whether it returns.
#include <cstdint>
#include <span>

enum class StepKind : uint8_t {
    Plain,
    Call,   // CALL, CALL cc, RST: Step Over runs until it returns to the next instruction
    Repeat, // DJNZ, LDIR and the other repeats, HALT: Step Over runs to the next instruction
    Return, // RET, RET cc, RETI, RETN
};

struct InstructionStep {
    StepKind kind = StepKind::Plain;
    uint8_t length = 1; // to the next instruction, prefixes that do nothing included
};

// The instruction at the start of code: the bytes from PC on (eight are enough for any run
// of prefixes that do nothing; fewer bytes are read as far as they go).
InstructionStep ClassifyStep(std::span<const uint8_t> code);
