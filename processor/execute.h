#pragma once
// The instruction executors and the loop that drives them.
#include <cstdint>

// T-states of the current frame: runs from about -tstatesPerFrame up to 0.
extern int32_t tstateCounter;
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
