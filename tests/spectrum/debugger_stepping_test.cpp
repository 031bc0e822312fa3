// Stepping on the running machine, in both timing modes: into, over and out of nested calls,
// over the repeats and HALT, run to an address and to the next frame, and interrupts taken on
// the way, which Step Over and Step Out run through and Step Into shows as a step of their
// own.
#include "debugger_fixture.h"

#include <functional>
#include <string>

namespace {

// 8000 DI (or EI); LD SP,0xFF00
// 8004 main: CALL level1; NOP; JR main
// 8010 level1: CALL level2; RET
// 8020 level2: LD BC,count; wait: DEC BC; LD A,B; OR C; JR NZ,wait; RET
void PutCalls(bool interrupts, uint16_t count) {
    Put(0x8000,
        {uint8_t(interrupts ? 0xFB : 0xF3), 0x31, 0x00, 0xFF, 0xCD, 0x10, 0x80, 0x00, 0x18, 0xFA});
    Put(0x8010, {0xCD, 0x20, 0x80, 0xC9});
    Put(0x8020, {0x01, uint8_t(count), uint8_t(count >> 8), 0x0B, 0x78, 0xB1, 0x20, 0xFB, 0xC9});
    cpu.pc = 0x8000;
    cpu.im = 1;
}

uint16_t Word(uint16_t address) {
    return uint16_t(At(address) | At(uint16_t(address + 1)) << 8);
}

class SteppingTest : public DebuggerBothModesTest {
  protected:
    // Each command, then where the machine stands.
    void Walk(const std::vector<std::pair<std::function<void()>, uint16_t>>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(Then(steps[i].first)) << "step " << i << " did not stop";
            ASSERT_EQ(cpu.pc, steps[i].second) << "after step " << i;
        }
    }
    static std::function<void()> Into() {
        return [] { machineDebugger.StepInto(); };
    }
    static std::function<void()> Over() {
        return [] { machineDebugger.StepOver(); };
    }
    static std::function<void()> Out() {
        return [] { machineDebugger.StepOut(); };
    }
};

TEST_P(SteppingTest, IntoOverAndOutOfNestedCalls) {
    PutCalls(false, 3);
    BreakAtStart();
    EXPECT_EQ(machineDebugger.StopReason(), "Break");
    Walk({{Into(), 0x8001}, {Into(), 0x8004}, {Over(), 0x8007}, {Into(), 0x8008}});
    EXPECT_EQ(cpu.sp, 0xFF00);
    EXPECT_EQ(GetBC(), 0) << "Step Over ran the calls through";
    Walk({{Into(), 0x8004}, {Into(), 0x8010}, {Into(), 0x8020}, {Over(), 0x8023}});
    EXPECT_EQ(machineDebugger.StopReason(), "Step Over");
    Walk({{Out(), 0x8013}, {Out(), 0x8007}});
    EXPECT_EQ(machineDebugger.StopReason(), "Step Out");
    EXPECT_EQ(cpu.sp, 0xFF00);
    // Over the repeat of DJNZ and out of a routine from its RET.
    Put(0x8023, {0x06, 0x05, 0x10, 0xFE, 0xC9}); // LD B,5; DJNZ $; RET
    Walk({{[] { machineDebugger.RunTo(0x8023); }, 0x8023}, {Over(), 0x8025}, {Over(), 0x8027}});
    EXPECT_EQ(cpu.b, 0);
    Walk({{Out(), 0x8013}});
}

TEST_P(SteppingTest, OverAndOutRunThroughInterrupts) {
    // The wait in level2 lasts some four frames.
    PutCalls(true, 0x2800);
    BreakAtStart();
    Walk({{Into(), 0x8001}, {Into(), 0x8004}, {Over(), 0x8007}});
    EXPECT_GE(At(0x9000), 3) << "interrupts came during the call";
    Walk({{[] { machineDebugger.RunTo(0x8020); }, 0x8020}});
    const uint8_t before = At(0x9000);
    Walk({{Out(), 0x8013}});
    EXPECT_GT(At(0x9000), before);
    EXPECT_EQ(cpu.sp, 0xFEFE);
}

TEST_P(SteppingTest, AnInterruptIsAStepOfItsOwn) {
    PutCalls(true, 0x2800);
    // The second interrupt, which comes in the wait.
    Breakpoint accepted;
    accepted.kind = BreakKind::Interrupt;
    accepted.hitCount = 2;
    machineDebugger.Session().breakpoints.Add(accepted);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_EQ(cpu.pc, 0x0038);
    const uint16_t returnTo = Word(cpu.sp);
    machineDebugger.Session().breakpoints.Clear();

    // Back to where the interrupt was taken: the step that takes it again is the interrupt
    // alone, and Step Over from there runs the routine through to the same place.
    machineDebugger.StepBack();
    ASSERT_EQ(cpu.pc, returnTo);
    const uint16_t sp = cpu.sp;
    const uint8_t count = At(0x9000);
    Walk({{Into(), 0x0038}});
    EXPECT_EQ(cpu.sp, sp - 2);
    EXPECT_EQ(Word(cpu.sp), returnTo);
    machineDebugger.StepBack();
    ASSERT_EQ(cpu.pc, returnTo);
    ASSERT_TRUE(Then(Over()));
    EXPECT_EQ(At(0x9000), uint8_t(count + 1)) << "the interrupt routine ran";
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_NE(cpu.pc, 0x0038);
}

TEST_P(SteppingTest, OverAHaltToTheInstructionAfter) {
    Put(0x8000, {0xFB, 0x76, 0x00, 0x18, 0xFB}); // EI; HALT; NOP; JR to the EI
    cpu.pc = 0x8000;
    cpu.im = 1;
    BreakAtStart();
    Walk({{Into(), 0x8001}, {Over(), 0x8002}});
    EXPECT_EQ(At(0x9000), 1) << "the interrupt ended the HALT";
}

TEST_P(SteppingTest, FrameAndRunTo) {
    PutCalls(false, 0x1000);
    BreakAtStart();
    const uint64_t frame = machineDebugger.FrameNumber();
    ASSERT_TRUE(Then([] { machineDebugger.StepFrame(); }));
    EXPECT_EQ(machineDebugger.FrameNumber(), frame + 1);
    EXPECT_LT(machineDebugger.FrameTstate(), 40u) << "at the frame's start";
    EXPECT_EQ(machineDebugger.StopReason(), "Step Frame");
    Walk({{[] { machineDebugger.RunTo(0x8013); }, 0x8013}});
    EXPECT_EQ(machineDebugger.StopReason(), "Run to Cursor");
}

INSTANTIATE_TEST_SUITE_P(Modes, SteppingTest, ::testing::Bool(), ModeName);

} // namespace
