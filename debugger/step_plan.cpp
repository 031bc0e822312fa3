/*
 * Turns each step command into a stopping rule that is tested at every instruction boundary.
 * Starting a step resets the whole plan, so no target, stack floor or flag survives from the step
 * before. The first boundary can end no step but Frame; it marks the plan as departed. An accepted
 * interrupt can rewrite the rule midway, and stopping sets the mode back to None.
 */
#include "debugger/step_plan.h"

namespace {

InstructionStep StepAt(uint16_t pc, const MachineView& machine) {
    uint8_t code[8];
    for (int i = 0; i < 8; ++i)
        code[i] = machine.Peek(uint16_t(pc + i));
    return ClassifyStep(code);
}

} // namespace

void StepPlan::Into() {
    *this = StepPlan();
    mode = Mode::Into;
}

void StepPlan::Over(const MachineView& machine) {
    *this = StepPlan();
    mode = Mode::Over;
    const uint16_t pc = machine.Register(RegisterId::PC);
    const InstructionStep step = StepAt(pc, machine);
    if (step.kind == StepKind::Call || step.kind == StepKind::Repeat) {
        throughInterrupt = true; // the same wait: back at the next instruction, SP as now
        target = uint16_t(pc + step.length);
        floorSp = machine.Register(RegisterId::SP);
    }
}

void StepPlan::Out(const MachineView& machine) {
    *this = StepPlan();
    mode = Mode::Out;
    floorSp = machine.Register(RegisterId::SP);
}

void StepPlan::RunTo(uint16_t address) {
    *this = StepPlan();
    mode = Mode::RunTo;
    target = address;
}

void StepPlan::Frame() {
    *this = StepPlan();
    mode = Mode::Frame;
}

bool StepPlan::AtBoundary(uint16_t pc, uint16_t sp, const MachineView& machine) {
    const bool first = !departed;
    departed = true;
    switch (mode) {
    case Mode::None: return false;
    case Mode::Into: return !first && Done();
    case Mode::Over:
        // PC alone is not enough, as a recursive call can reach target deeper in the stack: after
        // a CALL at 0x8000 with SP 0xFF00, a nested pass through 0x8003 has a lower SP and runs
        // on.
        if (throughInterrupt) return !first && pc == target && sp >= floorSp && Done();
        return !first && Done();
    case Mode::Out:
        if (!first && returning && sp > floorSp) return Done();
        // Kept for the next boundary, where SP shows whether a conditional return was taken.
        returning = StepAt(pc, machine).kind == StepKind::Return;
        return false;
    case Mode::RunTo: return !first && pc == target && Done();
    case Mode::Frame: return frameBegun && Done();
    }
    return false;
}

void StepPlan::InterruptAccepted(uint16_t returnTo, uint16_t sp) {
    switch (mode) {
    case Mode::Over:
        // A further interrupt during the wait must not move the target.
        if (!throughInterrupt) {
            throughInterrupt = true;
            target = returnTo;
            floorSp = sp;
        }
        break;
    case Mode::Out:
        // The routine returned and the interrupt came before the caller's next instruction:
        // land there once the interrupt has returned.
        if (returning && sp > floorSp) {
            mode = Mode::Over;
            throughInterrupt = true;
            target = returnTo;
            floorSp = sp;
        }
        returning = false;
        break;
    default: break;
    }
}

void StepPlan::FrameStarted() {
    frameBegun = true;
}
