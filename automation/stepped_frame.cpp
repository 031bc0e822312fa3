#include "automation/stepped_frame.h"

#include "machine/hardware.h"
#include "machine/memory.h"
#include "processor/clock.h"
#include "processor/interrupts.h"
#include "processor/registers.h"
#include "sound/sampling.h"
#include "spectrum/bus.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/tape_hooks.h"
#include "tape/rom_traps.h"

namespace {

constexpr uint8_t haltOpcode = 0x76;

// LD R,A and LD A,R set the refresh counter's value (and fold it) instead of counting on: each
// is two fetches whatever the counter does.
bool SetsRefreshCounter(uint16_t pc) {
    return ReadByte(pc) == 0xED && (ReadByte(uint16_t(pc + 1)) | 0x10) == 0x5F;
}

template <bool Exact, bool Counting> SteppedFrameEnd Run(const SteppedFrame& frame) {
    using Bus = std::conditional_t<Exact, ExactBus, SimplifiedBus>;
    const int32_t interruptEnd = InterruptLength() - frameClock.tstatesPerFrame;
    SteppedFrameEnd end;
    for (;;) {
        const int32_t before = frameClock.tstateCounter;
        if (frame.fetchTarget ? end.fetches >= *frame.fetchTarget : before >= 0) return end;
        if (frame.stopAt && cpu.pc == *frame.stopAt) {
            end.kind = SteppedFrameEnd::Kind::stopped;
            return end;
        }
        if constexpr (Exact) {
            // As the frame loop's boundary takes it: INT from the frame's start, not after EI.
            if (cpu.iff1 && !cpu.afterEI && before < interruptEnd) {
                AcceptInterruptExactly<Bus>();
                SoundTick<TapeHeard>(frameClock.tstateCounter - before);
                end.atFrameLength = false;
                continue;
            }
        }
        if (frame.tapeTraps && AtTapeRoutines(cpu.pc)) RunTapeTrap();
        const uint16_t pc = cpu.pc;
        const bool setsR = Counting && SetsRefreshCounter(pc);
        const uint32_t refreshBefore = cpu.rLow;
        int32_t tstates = StepInstruction();
        uint32_t fetches = setsR ? 2 : cpu.rLow - refreshBefore;
        if (frame.fetchTarget && end.fetches + fetches > *frame.fetchTarget) {
            const uint32_t over = end.fetches + fetches - *frame.fetchTarget;
            if (Exact || ReadByte(pc) != haltOpcode) {
                end.kind = SteppedFrameEnd::Kind::targetOvershot;
                end.fetches += fetches;
                SoundTick<TapeHeard>(tstates);
                return end;
            }
            // The simplified HALT runs its NOPs to the frame's length at once: the ones past
            // the target are taken back. With interrupts off the machine stays halted, and the
            // next frame's first fetch is the HALT's again, as a NOP of the halted chip is.
            cpu.rLow -= over;
            frameClock.tstateCounter -= int32_t(4 * over);
            tstates -= int32_t(4 * over);
            fetches -= over;
            if (!cpu.iff1) cpu.pc = pc;
        }
        end.fetches += fetches;
        SoundTick<TapeHeard>(Exact ? frameClock.tstateCounter - before : tstates);
        end.atFrameLength = before < 0 && frameClock.tstateCounter >= 0;
    }
}

} // namespace

SteppedFrameEnd RunSteppedFrame(const SteppedFrame& frame) {
    if (frame.countFetches || frame.fetchTarget)
        return hardware.exact ? Run<true, true>(frame) : Run<false, true>(frame);
    return hardware.exact ? Run<true, false>(frame) : Run<false, false>(frame);
}
