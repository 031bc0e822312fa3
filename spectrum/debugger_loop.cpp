// The debugger's frame loop: the machine's instructions as the frame loop runs them, with what
// the debugger waits for checked at every boundary between two steps (an instruction, or the
// acceptance of an interrupt), and the replays that step back.
#include "spectrum/machine_debugger.h"

#include "disassembler/disassembler.h"
#include "machine/display.h"
#include "machine/screen_marks.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "processor/execute_main.h"
#include "processor/interrupts.h"
#include "sound/sampling.h"
#include "spectrum/bus.h"
#include "spectrum/debugger_bus.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/pacing.h"
#include "spectrum/tape_hooks.h"
#include "tape/rom_traps.h"

#include <cstdio>
#include <limits>

WatchedAccesses watchedAccesses;

namespace {

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

// "Breakpoint 2 (write 0x5C3A): 0x5C3A = 0x3C at PC 0x8005".
std::string BreakReason(const Breakpoint& breakpoint, const BreakEvent& event) {
    std::string text =
        "Breakpoint " + std::to_string(breakpoint.id) + " (" + DescribeBreakpoint(breakpoint) + ")";
    const std::string what = DescribeEvent(event);
    if (!what.empty()) text += ": " + what + " at PC " + Hex4(event.pc);
    return text;
}

std::string StepReason(StepPlan::Mode mode) {
    switch (mode) {
    case StepPlan::Mode::Into: return "Step Into";
    case StepPlan::Mode::Over: return "Step Over";
    case StepPlan::Mode::Out: return "Step Out";
    case StepPlan::Mode::RunTo: return "Run to Cursor";
    case StepPlan::Mode::Frame: return "Step Frame";
    case StepPlan::Mode::None: break;
    }
    return "";
}

// Restore asks for the whole picture to be drawn afresh; a replay has to come to the state the
// run had, so what was left to draw is put back as it was.
void RestoreAsRun(const Machine& value) {
    Restore(value);
    screen.dirty = value.screen.dirty;
    screen.changed = value.screen.changed;
    ula = value.ula;
}

// The simplified frame end accepts the interrupt when the flip-flop allows it.
bool InterruptAtFrameEnd() {
    return cpu.iff1 && cpu.im <= 2;
}

} // namespace

bool MachineDebugger::RunInstructions() {
    if (!pointKnown || frameClock.tstateFrameBase != frameBase) {
        frameBase = frameClock.tstateFrameBase;
        point = {point.frame + 1, 0};
        pointKnown = true;
        if (plan.Active() != StepPlan::Mode::None) plan.FrameStarted();
        if (KeepsHistory()) history.Record(point);
    }
    bool done = true;
    if (breakRequested || plan.Active() != StepPlan::Mode::None || trace.IsOpen() ||
        session.breakpoints.Armed()) {
        done = hardware.exact ? RunChecked<true>() : RunChecked<false>();
    } else {
        // Nothing can stop the machine before the frame ends.
        resuming = false;
        RunFrameInstructions();
    }
    return done;
}

void MachineDebugger::WatchAccesses() {
    const BreakpointSet& breakpoints = session.breakpoints;
    const bool on = !replaying;
    watchedAccesses.breakpoints = &breakpoints;
    watchedAccesses.reads = on && breakpoints.WatchesReads();
    watchedAccesses.writes = on && breakpoints.WatchesWrites();
    watchedAccesses.input = on && breakpoints.WatchesInput();
    watchedAccesses.output = on && breakpoints.WatchesOutput();
}

template <bool Exact> bool MachineDebugger::RunChecked() {
    using Bus = WatchedBus<SpectrumBus<Exact>>;
    WatchAccesses();
    const int32_t interruptEnd = InterruptLength() - frameClock.tstatesPerFrame;
    // Nothing of this changes before the machine stops.
    const bool everyBoundary =
        replaying || trace.IsOpen() || breakRequested || plan.Active() != StepPlan::Mode::None;
    const BreakpointSet& breakpoints = session.breakpoints;
    while (frameClock.tstateCounter < 0) {
        const bool interrupt =
            Exact && cpu.iff1 && !cpu.afterEI && frameClock.tstateCounter < interruptEnd;
        // Most boundaries have nothing to look at.
        if (everyBoundary || interrupt || resuming || watchedAccesses.count != 0 ||
            breakpoints.MayExecute(cpu.pc)) {
            if (AtBoundary(interrupt)) return false;
        } else {
            watchedAccesses.stepPc = cpu.pc;
        }
        if constexpr (Exact) {
            const int32_t before = frameClock.tstateCounter;
            if (interrupt) {
                AcceptInterruptExactly<Bus>();
            } else {
                if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
                StepOneInstruction<Bus>();
            }
            SoundTick<TapeHeard>(frameClock.tstateCounter - before);
        } else {
            if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
            SoundTick<TapeHeard>(StepOneInstruction<Bus>());
        }
        ++point.step;
    }
    // The simplified frame end's interrupt is a step of its own.
    if (!Exact && InterruptAtFrameEnd() && AtBoundary(true)) return false;
    return true;
}

bool MachineDebugger::AtBoundary(bool interruptNext) {
    if (replaying) return !replayToFrameEnd && point == replayTarget;

    const bool resumed = resuming;
    resuming = false;
    BreakpointSet& breakpoints = session.breakpoints;
    const Breakpoint* hit = nullptr;
    BreakEvent hitEvent;
    auto check = [&](const BreakEvent& event) {
        const Breakpoint* stop = breakpoints.Check(event, *this, session.log);
        if (stop && !hit) {
            hit = stop;
            hitEvent = event;
        }
    };
    // What the step just run did, then the instruction it came to: not when an interrupt comes
    // first (it runs once the interrupt returns), nor where the machine stopped and goes on now.
    for (int i = 0; i < watchedAccesses.count; ++i)
        check(watchedAccesses.events[i]);
    watchedAccesses.count = 0;
    if (!resumed && !interruptNext && breakpoints.MayExecute(cpu.pc))
        check({BreakKind::Execute, cpu.pc, 0, cpu.pc});
    // Where an interrupt comes next only Step Into (the interrupt is a step of its own) and
    // Step Frame stop; the others wait for the instruction itself.
    const StepPlan::Mode mode = plan.Active();
    const bool planLooks =
        mode != StepPlan::Mode::None &&
        (!interruptNext || mode == StepPlan::Mode::Into || mode == StepPlan::Mode::Frame);
    const bool stepDone = planLooks && plan.AtBoundary(cpu.pc, cpu.sp, *this);

    if (hit) {
        Stop(BreakReason(*hit, hitEvent));
        return true;
    }
    if (stepDone) {
        Stop(StepReason(mode));
        return true;
    }
    if (breakRequested) {
        Stop("Break");
        return true;
    }
    watchedAccesses.stepPc = cpu.pc;
    if (trace.IsOpen()) Trace(interruptNext);
    if (interruptNext) NoteInterrupt();
    return false;
}

void MachineDebugger::NoteInterrupt() {
    // A HALT is left first: the interrupt returns past it.
    const uint16_t returnTo = cpu.halted ? uint16_t(cpu.pc + 1) : cpu.pc;
    const BreakpointSet& breakpoints = session.breakpoints;
    if (breakpoints.WatchesInterrupts()) NoteAccess(BreakKind::Interrupt, returnTo, cpu.im);
    // The simplified frame end pushes PC and reads the IM 2 vector on the machine's own bus:
    // its accesses are noted here, as the debugger's bus notes the exact acceptance's.
    if (!hardware.exact) {
        const uint16_t low = uint16_t(cpu.sp - 2), high = uint16_t(cpu.sp - 1);
        if (watchedAccesses.writes && breakpoints.MayWrite(low))
            NoteAccess(BreakKind::Write, low, uint8_t(returnTo));
        if (watchedAccesses.writes && breakpoints.MayWrite(high))
            NoteAccess(BreakKind::Write, high, uint8_t(returnTo >> 8));
        const uint16_t vector = uint16_t(cpu.i << 8 | 0xFF);
        for (uint16_t at : {vector, uint16_t(vector + 1)})
            if (cpu.im == 2 && watchedAccesses.reads && breakpoints.MayRead(at))
                NoteAccess(BreakKind::Read, at, Peek(at));
    }
    plan.InterruptAccepted(returnTo, cpu.sp);
}

void MachineDebugger::Trace(bool interrupt) {
    TraceStep step;
    step.tstate = FrameTstate();
    step.af = GetAF();
    step.bc = GetBC();
    step.de = cpu.de;
    step.hl = cpu.hl;
    step.ix = cpu.ix;
    step.iy = cpu.iy;
    step.sp = cpu.sp;
    if (interrupt) {
        step.pc = cpu.halted ? uint16_t(cpu.pc + 1) : cpu.pc;
        trace.Interrupt(step, cpu.im);
        return;
    }
    // A DD or FD that changes nothing runs within the step of what follows it, and has a line
    // of its own, as an assembler lists it.
    for (step.pc = cpu.pc;; ++step.pc) {
        for (uint16_t i = 0; i < 4; ++i)
            step.code[i] = Peek(uint16_t(step.pc + i));
        trace.Instruction(step);
        const bool prefixAlone = (step.code[0] == 0xDD || step.code[0] == 0xFD) &&
                                 Disassemble(step.code, step.pc).length == 1;
        if (!prefixAlone || uint16_t(step.pc - cpu.pc) >= 8) return;
    }
}

void MachineDebugger::Stop(std::string reason) {
    stopped = true;
    ++stopCount;
    stopReason = std::move(reason);
    breakRequested = false;
    plan.Clear();
    if (!stopState) stopState = std::make_unique<Machine>();
    Capture(*stopState);
    if (stopListener) stopListener();
}

void MachineDebugger::Resume() {
    // What was changed while the machine stood still is where its history goes on from.
    if (pointKnown && stopState) {
        if (!scratch) scratch = std::make_unique<Machine>();
        Capture(*scratch);
        if (!(*scratch == *stopState)) history.Record(point);
    }
    history.DropAfter(point);
    stopped = false;
    resuming = true;
}

bool MachineDebugger::CanStepBack() const {
    if (!stopped || !pointKnown) return false;
    RunPoint at;
    const RunPoint before = point.step > 0
                                ? RunPoint{point.frame, point.step - 1}
                                : RunPoint{point.frame - 1, std::numeric_limits<uint32_t>::max()};
    return history.Before(before, at) != nullptr;
}

bool MachineDebugger::ReplayTo(RunPoint target) {
    RunPoint at;
    const Machine* from = history.Before(target, at);
    if (!from) return false;
    RestoreAt(*from, at);
    if (at < target) {
        replaying = true;
        replayTarget = target;
        if (hardware.exact)
            RunChecked<true>();
        else
            RunChecked<false>();
        replaying = false;
    }
    return point == target;
}

bool MachineDebugger::LastPointOf(uint64_t frame, RunPoint& last) {
    RunPoint at;
    const Machine* from = history.Before({frame, std::numeric_limits<uint32_t>::max()}, at);
    if (!from) return false;
    RestoreAt(*from, at);
    replaying = replayToFrameEnd = true;
    if (hardware.exact)
        RunChecked<true>();
    else
        RunChecked<false>();
    replaying = replayToFrameEnd = false;
    const bool interruptStep = !hardware.exact && InterruptAtFrameEnd();
    if (point.step == 0 && !interruptStep) return false;
    last = {frame, interruptStep ? point.step : point.step - 1};
    return true;
}

void MachineDebugger::RestoreAt(const Machine& value, RunPoint at) {
    RestoreAsRun(value);
    point = at;
    frameBase = frameClock.tstateFrameBase;
    resuming = false;
    watchedAccesses.count = 0;
}

void MachineDebugger::ReturnToStop(RunPoint stoppedAt) {
    RestoreAt(*stopState, stoppedAt);
}

void MachineDebugger::StepBack() {
    if (!CanStepBack()) return;
    const RunPoint from = point;
    RunPoint target{from.frame, from.step - 1};
    if ((from.step == 0 && !LastPointOf(from.frame - 1, target)) || !ReplayTo(target)) {
        ReturnToStop(from);
        return;
    }
    ShowPictureAsItStands();
    Stop("Stepped back");
}

void MachineDebugger::StepBackFrame() {
    if (!CanStepBack()) return;
    const RunPoint from = point;
    if (!ReplayTo({from.step > 0 ? from.frame : from.frame - 1, 0})) {
        ReturnToStop(from);
        return;
    }
    ShowPictureAsItStands();
    Stop("Back to the frame's start");
}

void WaitWhileDebuggerStopped() {
    if (!machineDebugger.Stopped()) return;
    while (machineDebugger.Stopped() && !machineStopRequested)
        currentPlatform->WaitForEvents();
    RestartPacing();
}
