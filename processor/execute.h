#pragma once
// The instruction executors and the loop that drives them.
#include "processor/clock.h"

#include <cstdint>

// Set when the main window unloads: RunMachine returns at the next frame end.
extern bool machineStopRequested;

// Counts the refresh cycle, fetches and executes one instruction in the mode hardware.exact
// selects (simplified, a HALT runs to the frame end), adds its T-states to frameClock.tstateCounter
// and returns them. Interrupts are taken by the frame loop only.
int32_t StepInstruction();
// Exact mode, at an instruction boundary: accepts the interrupt if INT is active and IFF1
// allows it, else runs one instruction; returns the T-states taken.
int32_t StepExactBoundary();
// The frame loop: StepInstruction, SoundTick and EndOfFrame until machineStopRequested.
void RunMachine();

// Prefixed groups, called right after the prefix byte was fetched, one specialisation per
// timing mode. Each returns the simplified T-states of the whole instruction, prefix included;
// in exact mode the bus cycles count the time as they run, and the returned figure is unused.
template <bool Exact> int32_t ExecuteCB();
template <bool Exact> int32_t ExecuteED();
// DD or FD: runs one instruction on a copy of the index register in cpu.index.
template <bool Exact> int32_t ExecuteIndexed(uint16_t& indexRegister);
template <bool Exact> void ExecuteIndexedCB(uint8_t op, uint16_t address);
// An unprefixed opcode already fetched: in exact mode, the one after an index prefix that
// does not change it.
template <bool Exact> int32_t ExecuteOpcode(uint8_t op);
