#pragma once
// The frame loop: instructions on the Spectrum's bus, the tape traps' hook and the sound
// taken after each, and the frame's end.
#include <cstdint>

// Set when the main window unloads: RunMachine returns at the next frame end.
extern bool machineStopRequested;

// Counts the refresh cycle, fetches and executes one instruction in the mode hardware.exact
// selects (simplified, a HALT runs to the frame end), adds its T-states to
// frameClock.tstateCounter and returns them. Interrupts are taken by the frame loop only.
int32_t StepInstruction();
// Exact mode, at an instruction boundary: accepts the interrupt if INT is active and IFF1
// allows it, else runs one instruction; returns the T-states taken.
int32_t StepExactBoundary();
// The frame loop: instructions, the tape traps, SoundTick and EndOfFrame until
// machineStopRequested.
void RunMachine();
