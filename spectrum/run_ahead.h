#pragma once
// Run-ahead: with timeControl.runAheadFrames N, each frame end of the real timeline captures
// the machine, runs N frames more with the input as it is, shows the picture of the last, and
// puts the machine back. A program that answers a key shows it N frames sooner; the sound, and
// everything but the picture, is the real timeline's. Unpaced frames do not run ahead.
#include <cstdint>

// Part of the frame end, the machine's part done and `interruptTstates` what it returned.
void ShowFramesAhead(int32_t interruptTstates);
