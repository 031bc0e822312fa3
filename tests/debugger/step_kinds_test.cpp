// What stepping knows of an instruction: calls, repeats and returns by their opcodes, the
// length to the next instruction with prefixes that do nothing, and return addresses on the
// stack.
#include "debugger/return_address.h"
#include "debugger/step_kinds.h"
#include "fake_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StepKinds, CallsRepeatsAndReturns) {
    using K = StepKind;
    const struct {
        std::vector<uint8_t> code;
        StepKind kind;
        uint8_t length;
    } cases[] = {
        {{0xCD, 0x00, 0x80}, K::Call, 3},        // CALL 0x8000
        {{0xDC, 0x00, 0x80}, K::Call, 3},        // CALL C,0x8000
        {{0xFF}, K::Call, 1},                    // RST 0x38
        {{0xC7}, K::Call, 1},                    // RST 0x00
        {{0x10, 0xFE}, K::Repeat, 2},            // DJNZ
        {{0x76}, K::Repeat, 1},                  // HALT
        {{0xED, 0xB0}, K::Repeat, 2},            // LDIR
        {{0xED, 0xB9}, K::Repeat, 2},            // CPDR
        {{0xED, 0xBB}, K::Repeat, 2},            // OTDR
        {{0xED, 0xA0}, K::Plain, 2},             // LDI
        {{0xED, 0xB4}, K::Plain, 2},             // no instruction
        {{0xC9}, K::Return, 1},                  // RET
        {{0xF8}, K::Return, 1},                  // RET M
        {{0xED, 0x4D}, K::Return, 2},            // RETI
        {{0xED, 0x45}, K::Return, 2},            // RETN
        {{0xED, 0x7D}, K::Return, 2},            // RETN's duplicate
        {{0xC3, 0x00, 0x80}, K::Plain, 3},       // JP
        {{0x18, 0xFE}, K::Plain, 2},             // JR
        {{0xDD, 0x21, 0x00, 0x80}, K::Plain, 4}, // LD IX,0x8000
        {{0xDD, 0xE9}, K::Plain, 2},             // JP (IX)
        {{0xFD, 0xCB, 0x05, 0x46}, K::Plain, 4}, // BIT 0,(IY+5)
        // prefixes that do nothing run with the opcode after them
        {{0xDD, 0xCD, 0x00, 0x80}, K::Call, 4},
        {{0xFD, 0xDD, 0xFD, 0xC9}, K::Return, 4},
        {{0xDD, 0x76}, K::Repeat, 2},
        {{0xDD, 0xFD, 0x21, 0x00, 0x80}, K::Plain, 5}, // the last prefix counts: LD IY,nn
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> code = c.code;
        code.resize(8, 0);
        const InstructionStep step = ClassifyStep(code);
        EXPECT_EQ(step.kind, c.kind) << "first byte " << int(c.code[0]);
        EXPECT_EQ(step.length, c.length) << "first byte " << int(c.code[0]);
    }
}

TEST(StepKinds, ReturnAddressesPointPastACall) {
    FakeMachine machine;
    machine.memory[0x8000] = 0xCD; // CALL 0x9000, returns to 0x8003
    machine.memory[0x8001] = 0x00;
    machine.memory[0x8002] = 0x90;
    machine.memory[0x8010] = 0xD4; // CALL NC,nn, returns to 0x8013
    machine.memory[0x0038] = 0xFF; // RST 0x38, returns to 0x0039
    machine.memory[0x9000] = 0x3E; // LD A,0x00
    EXPECT_EQ(CallBefore(0x8003, machine), uint16_t(0x8000));
    EXPECT_EQ(CallBefore(0x8013, machine), uint16_t(0x8010));
    EXPECT_EQ(CallBefore(0x0039, machine), uint16_t(0x0038));
    EXPECT_EQ(CallBefore(0x9003, machine), std::nullopt);
    EXPECT_EQ(CallBefore(0x8004, machine), std::nullopt);
    EXPECT_EQ(CallBefore(0x0001, machine), std::nullopt) << "wraps, reads 0xFFFE";
}

} // namespace
