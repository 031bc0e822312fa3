#pragma once
// The instruction executors and the loop that drives them.
#include <cstdint>

// T-states of the current frame: runs from about -tstatesPerFrame up to 0.
extern int32_t tstateCounter;
// T-states of all frames before this one, interrupt T-states included, so that
// MachineTstates() runs on monotonically across frame ends.
extern int64_t tstateFrameBase;
// The machine's own clock for devices that follow it (the tape). While an instruction runs it
// reads the T-state at the instruction's start.
inline int64_t MachineTstates() {
    return tstateFrameBase + tstateCounter;
}
// Set when the main window unloads: RunMachine returns at the next frame end.
extern bool machineStopRequested;

// Counts the refresh cycle, fetches and executes one instruction (for HALT, the run to the
// frame end), adds its T-states to tstateCounter and returns them.
int32_t StepInstruction();
// The frame loop: StepInstruction, SoundTick and EndOfFrame until machineStopRequested.
void RunMachine();

// Prefixed groups, called right after the prefix byte was fetched; each returns the T-states
// of the whole instruction, prefix included.
int32_t ExecuteCB();
int32_t ExecuteED();
int32_t ExecuteIndexed();
void ExecuteIndexedCB(uint8_t op, uint16_t address);
