#pragma once
// What happens between two frames: flash, redraw, the frame interrupt, the sound hand-over,
// event processing and pacing against real time. And the machine reset.
#include <cstdint>

extern int32_t frameCounter;
// The machine as the silicon behaves (contention, exact interrupt and flags); read at every
// frame start, so a change takes effect at the next frame. Off: the simplified machine.
extern bool exactHardware;
extern int32_t interruptDelay; // real milliseconds per emulated frame; 0 runs unpaced
constexpr int32_t longestInterruptDelay = 1000;
extern int64_t nextFrameTime;
extern int32_t paceOverage;
// Reasons to run frames unpaced for a while, whatever the speed setting (one bit each).
enum UnpacedReason : uint32_t { unpacedByFastForwardKey = 1, unpacedByTapeLoading = 2 };
extern uint32_t unpacedRequests;

// T-states from the frame's start during which INT is active: the exact mode's frame loop
// accepts the interrupt at any instruction boundary before then.
int32_t InterruptLength();

// Returns the T-states of the interrupt accepted: 0, 13 or 19. In exact mode the frame loop
// takes the interrupt at the next frame's start instead, and this returns 0.
int32_t EndOfFrame();
void ResetMachine();
// The stored InterruptDelay: at most a second a frame; a negative value or one that is no
// number reads as the default, real speed.
int32_t ReadInterruptDelaySetting();
