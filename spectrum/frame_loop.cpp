#include "spectrum/frame_loop.h"

#include "processor/execute_main.h"
#include "processor/interrupts.h"
#include "sound/sampling.h"
#include "spectrum/bus.h"
#include "spectrum/frame.h"
#include "spectrum/machine_debugger.h"
#include "spectrum/models.h"
#include "spectrum/rewind.h"
#include "spectrum/tape_hooks.h"
#include "tape/rom_traps.h"

#include <algorithm>

bool machineStopRequested;
bool (*steppedFrameInstructions)() = nullptr;

template int32_t ExecuteOpcode<ExactBus>(uint8_t op);
template int32_t ExecuteOpcode<ExactUnheldBus>(uint8_t op);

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

// The tape traps' test and one instruction, with no interrupt due.
template <class Bus> HOT_INLINE void StepPastTapeTraps() {
    if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
    StepOneInstruction<Bus>();
}

// The longest step, in T-states, that the exact processor can take without a run of index
// prefixes (which goes on on the held bus): one that starts this far before the ULA's window
// starts every cycle before it.
constexpr int32_t longestStep = 23;

// Exact instructions until the counter reaches `end`: on the unheld bus wherever none of their
// cycles can fall in the ULA's window, where it holds nothing.
void RunExactUntil(int32_t end) {
    const int32_t heldFrom = ulaHeldFrom - longestStep - frameClock.tstatesPerFrame;
    const int32_t heldUntil = ulaHeldUntil - frameClock.tstatesPerFrame;
    while (frameClock.tstateCounter < end) {
        const int32_t now = frameClock.tstateCounter;
        if (now >= heldFrom && now < heldUntil) {
            const int32_t stop = std::min(end, heldUntil);
            while (frameClock.tstateCounter < stop)
                StepPastTapeTraps<ExactBus>();
        } else {
            const int32_t stop = now < heldFrom ? std::min(end, heldFrom) : end;
            while (frameClock.tstateCounter < stop)
                StepPastTapeTraps<ExactUnheldBus>();
        }
    }
}

// One frame's instructions, until the counter reaches 0. They run in stretches that end at the
// next sample's deadline or the frame end, whichever comes first, so that the sound is taken
// once per stretch with the T-states it took, exactly where the sample falls due. Exact, only
// the stretch within INT's first T-states tests for the interrupt at each boundary.
template <bool Exact> void RunFrameInstructions() {
    FollowPaging(); // whatever changed paging between two frames
    [[maybe_unused]] const int32_t interruptEnd = InterruptLength() - frameClock.tstatesPerFrame;
    while (frameClock.tstateCounter < 0) {
        const int32_t start = frameClock.tstateCounter;
        const int32_t deadline = std::min(0, start + TstatesToNextSample());
        if constexpr (Exact) {
            while (frameClock.tstateCounter < std::min(deadline, interruptEnd))
                StepAtBoundary(interruptEnd);
            RunExactUntil(deadline);
        } else {
            while (frameClock.tstateCounter < deadline)
                StepPastTapeTraps<SimplifiedBus>();
        }
        SoundTick<TapeHeard>(frameClock.tstateCounter - start);
    }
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
    FollowPaging();
    return StepAtBoundary(InterruptLength() - frameClock.tstatesPerFrame);
}

int32_t StepInstruction() {
    FollowPaging();
    if (hardware.exact) [[unlikely]]
        return StepExactInstruction();
    return StepOneInstruction<SimplifiedBus>();
}

// Simplified, the interrupt's own T-states are subtracted along with the frame, so the next
// frame runs that many more T-states of instructions, and they never reach SoundTick; exact,
// the interrupt is one more step of the frame (the frame end takes none).
void StartNextFrame(int32_t interruptTstates) {
    const int32_t restart = interruptTstates + frameClock.tstatesPerFrame;
    frameClock.tstateCounter -= restart;
    frameClock.tstateFrameBase += restart + interruptTstates; // the interrupt's own time passes too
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

// The mode is read at each frame start, and so is whether the debugger runs the frame. While
// the rewind key is held, frames are put back instead of run.
void RunMachine() {
    StartFrame();
    for (;;) {
        if (RewindingNow()) {
            StartNextFrame(EndOfRewoundFrame());
        } else if (machineDebugger.Engaged()) [[unlikely]] {
            if (!machineDebugger.RunInstructions()) {
                WaitWhileDebuggerStopped();
                if (machineStopRequested) return;
                continue;
            }
            StartNextFrame(EndOfFrame());
        } else if (steppedFrameInstructions) [[unlikely]] {
            steppedFrameInstructions();
            StartNextFrame(EndOfFrame());
        } else {
            RunFrameInstructions();
            StartNextFrame(EndOfFrame());
        }
        if (machineStopRequested) return;
    }
}
