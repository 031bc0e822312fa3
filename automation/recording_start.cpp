/*
 * Both functions put the machine at a given T-state of its frame by rewriting the frame clock's
 * counter and base. One keeps the clock's running total; the other restarts it and resets the ULA,
 * sound, keyboard and auto-load state, carrying over a few settings. The snapshot must be loaded
 * first, since the HALT check reads memory at PC.
 */
#include "automation/recording_start.h"

#include "machine/display.h"
#include "machine/hardware.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/screen_marks.h"
#include "machine/ula_frame.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "sound/beeper.h"
#include "sound/sampling.h"
#include "spectrum/auto_load.h"
#include "tape/tape_deck.h"

#include <algorithm>

namespace {
constexpr uint8_t haltOpcode = 0x76;

// The counter counts up towards 0 at the frame's end: position 100 of a 69888 T-state frame gives
// -69788. Positions past the frame are clamped to its last T-state, -1.
int32_t CounterAt(uint32_t frameTstate) {
    return int32_t(std::min<uint32_t>(frameTstate, uint32_t(frameClock.tstatesPerFrame - 1))) -
           frameClock.tstatesPerFrame;
}
} // namespace

void MoveToFrameTstate(uint32_t frameTstate) {
    const int64_t now = MachineTstates();
    frameClock.tstateCounter = CounterAt(frameTstate);
    // The base takes up the counter's change, so the machine's total time stays the same.
    frameClock.tstateFrameBase = now - frameClock.tstateCounter;
}

void SettleRecordingStart(uint32_t frameTstate) {
    const int64_t before = MachineTstates();
    frameClock.tstateCounter = CounterAt(frameTstate);
    frameClock.tstateFrameBase = 0;
    frameClock.frameCounter = 0;
    // The next tape change is in machine time, so it moves by the clock's jump; tapeNever is a
    // marker and must not be shifted.
    if (tape.nextChange != tapeNever) tape.nextChange += MachineTstates() - before;

    const Ula kept = ula;
    ula = Ula{};
    ula.timing = kept.timing;
    ula.frameOrigin = kept.frameOrigin;
    ula.frameEnd = kept.frameEnd;
    ula.border = kept.border;
    ula.output = kept.border;
    beeper = Beeper{};
    Sampling fresh;
    fresh.tstatesPerSample = sampling.tstatesPerSample;
    fresh.withAY = sampling.withAY;
    sampling = fresh;
    const bool pcSymbols = keyboard.pcSymbolsOnShiftedDigits;
    keyboard = Keyboard{};
    keyboard.pcSymbolsOnShiftedDigits = pcSymbols;
    autoLoad = AutoLoad{};

    cpu.wz = 0;
    cpu.afterEI = false;
    // The exact mode holds a HALT with PC on it; the chip halted or about to halt there leaves
    // it the same way when the interrupt comes.
    cpu.halted = hardware.exact && ReadByte(cpu.pc) == haltOpcode;
    screen.flashInverted = false;
    MarkAllDirty();
}
