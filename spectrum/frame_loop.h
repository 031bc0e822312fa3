#pragma once
// The frame loop: instructions on the Spectrum's bus, the tape traps' hook and the sound
// taken after each, and the frame's end.
#include <cstdint>

// Set when the main window unloads: RunMachine returns at the next frame end.
extern bool machineStopRequested;
// Set while something must look between instructions (an input recording's fetch count, a
// run's stop address): runs the frame's instructions in place of the loop's own. It returns
// false when it cut the frame short, which RunFrame then does not end (the window's loop never
// has it do so). Looked at once a frame, so the loop's own stays as fast as it is.
extern bool (*steppedFrameInstructions)();

// Counts the refresh cycle, fetches and executes one instruction in the mode hardware.exact
// selects (simplified, a HALT runs to the frame end), adds its T-states to
// frameClock.tstateCounter and returns them. Interrupts are taken by the frame loop only.
int32_t StepInstruction();
// Exact mode, at an instruction boundary: accepts the interrupt if INT is active and IFF1
// allows it, else runs one instruction; returns the T-states taken.
int32_t StepExactBoundary();
// The machine at the start of a frame, whatever its counter held: the clock runs on from there.
void StartFrame();
// The present frame's instructions in the timing mode hardware.exact gives, from where the
// machine stands until the frame's T-states are used up.
void RunFrameInstructions();
// The next frame from the counter's end of this one, given the T-states of the interrupt the
// frame end accepted.
void StartNextFrame(int32_t interruptTstates);
// One frame of the machine alone, from a frame's start to the next: its instructions in the
// timing mode hardware.exact gives, then the machine's part of the frame end (MachineFrameEnd),
// without events, pause or pacing; for runs without a window, and for running a machine ahead.
// A timing mode chosen between two calls takes effect for the next one's instructions.
// Frames run by steppedFrameInstructions and cut short do not end.
void RunFrame();
// RunFrame under the debugger (spectrum/machine_debugger.h), for runs without a window that
// trace or break: false, with the frame unfinished, when the debugger stopped the machine
// within it (the next call after a command such as Continue goes on from there), and at once
// while it stands stopped.
bool RunDebuggedFrame();
// The program's frame loop: StartFrame, then frame after frame its instructions, the tape
// traps, SoundTick and EndOfFrame, until machineStopRequested. While the debugger is engaged
// it runs the frame's instructions, and the loop waits on events while it stands stopped; while
// rewinding, EndOfRewoundFrame puts an earlier frame in the place of one run.
void RunMachine();
