// Where steps end, on scripted runs: a boundary before each instruction (PC, SP), accepted
// interrupts and new frames, as the machine's checking loop reports them.
#include "debugger/step_plan.h"
#include "fake_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Event {
    enum Kind { boundary, interrupt, frame } kind;
    uint16_t pc, sp; // for an interrupt: the address it returns to, and SP before the push
};
Event At(uint16_t pc, uint16_t sp) {
    return {Event::boundary, pc, sp};
}
Event Interrupt(uint16_t returnTo, uint16_t sp) {
    return {Event::interrupt, returnTo, sp};
}
Event NewFrame() {
    return {Event::frame, 0, 0};
}

// The index of the event the plan stops at, or -1.
int StopIndex(StepPlan& plan, FakeMachine& machine, const std::vector<Event>& run) {
    for (size_t i = 0; i < run.size(); ++i) {
        const Event& event = run[i];
        if (event.kind == Event::interrupt) {
            plan.InterruptAccepted(event.pc, event.sp);
        } else if (event.kind == Event::frame) {
            plan.FrameStarted();
        } else {
            machine.Set(RegisterId::PC, event.pc);
            machine.Set(RegisterId::SP, event.sp);
            if (plan.AtBoundary(event.pc, event.sp, machine)) {
                EXPECT_EQ(plan.Active(), StepPlan::Mode::None);
                return int(i);
            }
        }
    }
    return -1;
}

class StepPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 8000 CALL 9000 / 8003 LD A,1 / 8005 DJNZ 8005 / 8007 HALT / 8008 NOP
        // 9000 CALL 9100 / 9003 RET       9100 PUSH HL / 9101 POP HL / 9102 RET
        // 0038 EI / 0039 RETI-ish RET
        Put(0x8000, {0xCD, 0x00, 0x90, 0x3E, 0x01, 0x10, 0xFE, 0x76, 0x00});
        Put(0x9000, {0xCD, 0x00, 0x91, 0xC9});
        Put(0x9100, {0xE5, 0xE1, 0xC9});
        Put(0x0038, {0xFB, 0xC9});
        Start(0x8000, 0xFF00);
    }
    void Put(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t byte : bytes)
            machine.memory[address++] = byte;
    }
    void Start(uint16_t pc, uint16_t sp) {
        machine.Set(RegisterId::PC, pc);
        machine.Set(RegisterId::SP, sp);
    }

    FakeMachine machine;
    StepPlan plan;
};

// The call at 0x8000 runs through the nested call at 0x9000 and an interrupt inside it.
const std::vector<Event> callRun = {
    At(0x8000, 0xFF00),        At(0x9000, 0xFEFE), At(0x9100, 0xFEFC), At(0x9101, 0xFEFA),
    Interrupt(0x9102, 0xFEFC), At(0x0038, 0xFEFA), At(0x0039, 0xFEFA), At(0x9102, 0xFEFC),
    At(0x9003, 0xFEFE),        At(0x8003, 0xFF00), At(0x8005, 0xFF00)};

TEST_F(StepPlanTest, IntoStopsAfterOneInstructionOrAnInterrupt) {
    plan.Into();
    EXPECT_EQ(StopIndex(plan, machine, callRun), 1);
    plan.Into();
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x9101, 0xFEFA), Interrupt(0x9102, 0xFEFC), At(0x0038, 0xFEFA)}),
              2)
        << "the accepted interrupt is a step of its own";
}

TEST_F(StepPlanTest, OverRunsThroughCallsRepeatsHaltAndInterrupts) {
    plan.Over(machine);
    EXPECT_EQ(StopIndex(plan, machine, callRun), 9);

    // A recursive call reaching the same address deeper down does not stop it.
    Start(0x8000, 0xFF00);
    plan.Over(machine);
    EXPECT_EQ(
        StopIndex(plan, machine, {At(0x8000, 0xFF00), At(0x8003, 0xFEFE), At(0x8003, 0xFF00)}), 2);

    Start(0x8005, 0xFF00); // DJNZ to itself
    plan.Over(machine);
    EXPECT_EQ(
        StopIndex(plan, machine,
                  {At(0x8005, 0xFF00), At(0x8005, 0xFF00), At(0x8005, 0xFF00), At(0x8007, 0xFF00)}),
        3);

    Start(0x8007, 0xFF00); // HALT until the interrupt has come and gone
    plan.Over(machine);
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x8007, 0xFF00), At(0x8007, 0xFF00), Interrupt(0x8008, 0xFF00),
                         At(0x0038, 0xFEFE), At(0x0039, 0xFEFE), At(0x8008, 0xFF00)}),
              5);

    Start(0x8003, 0xFF00); // a plain instruction, and an interrupt right after it
    plan.Over(machine);
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x8003, 0xFF00), Interrupt(0x8005, 0xFF00), At(0x0038, 0xFEFE),
                         At(0x0039, 0xFEFE), At(0x8005, 0xFF00)}),
              4);
    Start(0x8003, 0xFF00);
    plan.Over(machine);
    EXPECT_EQ(StopIndex(plan, machine, {At(0x8003, 0xFF00), At(0x8005, 0xFF00)}), 1);
}

TEST_F(StepPlanTest, OutStopsOnceTheRoutineReturns) {
    Start(0x9100, 0xFEFC); // inside the inner routine, two calls deep
    plan.Out(machine);
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x9100, 0xFEFC), At(0x9101, 0xFEFA), Interrupt(0x9102, 0xFEFC),
                         At(0x0038, 0xFEFA), At(0x0039, 0xFEFA), At(0x9102, 0xFEFC),
                         At(0x9003, 0xFEFE), At(0x8003, 0xFF00)}),
              6)
        << "the handler's RET and the PUSH/POP do not count";

    Start(0x9000, 0xFEFE); // the outer routine, through the inner call
    plan.Out(machine);
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x9000, 0xFEFE), At(0x9100, 0xFEFC), At(0x9101, 0xFEFA),
                         At(0x9102, 0xFEFC), At(0x9003, 0xFEFE), At(0x8003, 0xFF00)}),
              5);

    // An interrupt between the return and the caller's next instruction: on to the caller.
    Start(0x9003, 0xFEFE);
    plan.Out(machine);
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x9003, 0xFEFE), Interrupt(0x8003, 0xFF00), At(0x0038, 0xFEFE),
                         At(0x0039, 0xFEFE), At(0x8003, 0xFF00)}),
              4);
}

TEST_F(StepPlanTest, RunToAndFrame) {
    plan.RunTo(0x8003);
    EXPECT_EQ(StopIndex(plan, machine, callRun), 9);
    plan.RunTo(0x8000);
    EXPECT_EQ(
        StopIndex(plan, machine, {At(0x8000, 0xFF00), At(0x8003, 0xFF00), At(0x8000, 0xFF00)}), 2)
        << "not where it starts, but when it comes back";
    plan.Frame();
    EXPECT_EQ(StopIndex(plan, machine,
                        {At(0x8000, 0xFF00), At(0x8003, 0xFF00), NewFrame(), At(0x8005, 0xFF00)}),
              3);
    plan.Clear();
    EXPECT_EQ(StopIndex(plan, machine, callRun), -1);
}

} // namespace
