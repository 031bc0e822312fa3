#pragma once
// Run-ahead: with timeControl.runAheadFrames N, each frame end of the real timeline captures
// the machine, runs N frames more with the input as it is, shows the picture of the last, and
// puts the machine back. A program that answers a key shows it N frames sooner; the sound and
// the messages are the real timeline's (spectrum/unshown_frame_platform.h). Only the last
// frame's picture reaches the window, whole; unpaced frames do not run ahead.
#include <cstdint>

// Frames are to run ahead of the frame ending now.
bool RunningAhead();
// The machine's part of the frame end (MachineFrameEnd) with its picture held back, for a frame
// that frames run ahead of.
int32_t MachineFrameEndUnshown();
// Part of such a frame's end, after the machine's part, which returned `interruptTstates`.
void ShowFramesAhead(int32_t interruptTstates);
