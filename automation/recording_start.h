#pragma once
// Where an input recording starts, the machine is brought to a state its embedded snapshot and
// the block's frame position define whole: what no snapshot holds (the clocks' counts, the
// ULA's and the sampling's progress, the keys' timing, MEMPTR) is set the same way by the
// recorder and by the player, so that a recording played back ends in the very machine that
// was recorded.
#include <cstdint>

// At a frame position (T-states since the interrupt), after the snapshot has been loaded. The
// machine's clock starts there (the tape, if any, keeps its place on it).
void SettleRecordingStart(uint32_t frameTstate);
// A later block's position, the machine's clock running on.
void MoveToFrameTstate(uint32_t frameTstate);
