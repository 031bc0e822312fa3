#pragma once
// What happens between two frames: flash, redraw, the frame interrupt, the sound hand-over,
// event processing and pacing against real time. And the machine reset.
#include <cstdint>

extern int32_t frameCounter;
extern int32_t interruptDelay; // real milliseconds per emulated frame; 0 runs unpaced
extern int64_t nextFrameTime;
extern int32_t paceOverage;

// Returns the T-states of the interrupt accepted: 0, 13 or 19.
int32_t EndOfFrame();
void ResetMachine();
