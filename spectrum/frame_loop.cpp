#include "spectrum/frame_loop.h"

#include "processor/execute_main.h"
#include "processor/interrupts.h"
#include "sound/sampling.h"
#include "spectrum/bus.h"
#include "spectrum/frame.h"
#include "spectrum/machine_debugger.h"
#include "spectrum/models.h"
#include "spectrum/tape_hooks.h"
#include "tape/rom_traps.h"

bool machineStopRequested;
bool (*steppedFrameInstructions)() = nullptr;

template int32_t ExecuteOpcode<ExactBus>(uint8_t op);

namespace {

// INT is active from the frame's start until the counter reaches interruptEnd; the chip
// samples it at the end of each instruction, and not right after EI (nor after a prefix, which
// the executors run within the same step as the instruction it leads).
HOT_INLINE int32_t StepAtBoundary(int32_t interruptEnd) {
    if (cpu.iff1 && !cpu.afterEI && frameClock.tstateCounter < interruptEnd)
        return AcceptInterruptExactly<ExactBus>();
    if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
    return StepOneInstruction<ExactBus>();
}

// One frame's instructions, until the counter reaches 0.
template <bool Exact> void RunFrameInstructions() {
    if constexpr (Exact) {
        const int32_t interruptEnd = InterruptLength() - frameClock.tstatesPerFrame;
        // Each step's T-states from the counter itself, which the bus cycles advance.
        int32_t before = frameClock.tstateCounter;
        while (before < 0) {
            StepAtBoundary(interruptEnd);
            const int32_t after = frameClock.tstateCounter;
            SoundTick<TapeHeard>(after - before);
            before = after;
        }
    } else {
        while (frameClock.tstateCounter < 0) {
            if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
            SoundTick<TapeHeard>(StepOneInstruction<SimplifiedBus>());
        }
    }
}

// The next frame from the counter's end of this one. Simplified, the interrupt's own T-states
// are subtracted along with the frame, so the next frame runs that many more T-states of
// instructions, and they never reach SoundTick; exact, the interrupt is one more step of the
// frame (the frame end takes none).
void StartNextFrame(int32_t interruptTstates) {
    const int32_t restart = interruptTstates + frameClock.tstatesPerFrame;
    frameClock.tstateCounter -= restart;
    frameClock.tstateFrameBase += restart + interruptTstates; // the interrupt's own time passes too
}

// Apart, so that the exact executor is not inlined into the simplified one's path.
__attribute__((noinline)) int32_t StepExactInstruction() {
    return StepOneInstruction<ExactBus>();
}

} // namespace

void RunFrameInstructions() {
    if (hardware.exact)
        RunFrameInstructions<true>();
    else
        RunFrameInstructions<false>();
}

int32_t StepExactBoundary() {
    return StepAtBoundary(InterruptLength() - frameClock.tstatesPerFrame);
}

int32_t StepInstruction() {
    if (hardware.exact) [[unlikely]]
        return StepExactInstruction();
    return StepOneInstruction<SimplifiedBus>();
}

void StartFrame() {
    frameClock.tstateFrameBase +=
        frameClock.tstateCounter + frameClock.tstatesPerFrame; // the clock never runs backwards
    frameClock.tstateCounter = -frameClock.tstatesPerFrame;
}

void RunFrame() {
    if (steppedFrameInstructions) [[unlikely]] {
        if (!steppedFrameInstructions()) return;
    } else {
        RunFrameInstructions();
    }
    StartNextFrame(MachineFrameEnd());
}

bool RunDebuggedFrame() {
    if (machineDebugger.Stopped() || !machineDebugger.RunInstructions()) return false;
    StartNextFrame(MachineFrameEnd());
    return true;
}

// The mode is read at each frame start, and so is whether the debugger runs the frame.
void RunMachine() {
    StartFrame();
    for (;;) {
        if (machineDebugger.Engaged()) [[unlikely]] {
            if (!machineDebugger.RunInstructions()) {
                WaitWhileDebuggerStopped();
                if (machineStopRequested) return;
                continue;
            }
        } else if (steppedFrameInstructions) [[unlikely]] {
            steppedFrameInstructions();
        } else {
            RunFrameInstructions();
        }
        StartNextFrame(EndOfFrame());
        if (machineStopRequested) return;
    }
}
