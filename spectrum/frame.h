#pragma once
// What happens between two frames: the machine's part (flash, redraw, the frame interrupt, the
// sound hand-over, the keys' and the tape's frame end), then the desktop's (event processing,
// the pause, pacing against real time: spectrum/pacing.h).
#include "machine/hardware.h"
#include "processor/clock.h"

#include <cstdint>

// The stored ExactHardware setting into hardware.exact (off when missing or unreadable).
void LoadExactHardwareSetting();
// Sets the mode from the next frame on and stores it.
void ChooseExactHardware(bool on);
extern int32_t interruptDelay; // real milliseconds per emulated frame; 0 runs unpaced
constexpr int32_t longestInterruptDelay = 1000;
// Reasons to run frames unpaced for a while, whatever the speed setting (one bit each).
enum UnpacedReason : uint32_t { unpacedByFastForwardKey = 1, unpacedByTapeLoading = 2 };
extern uint32_t unpacedRequests;
// While set, the frame end waits for events instead of running the next frame: the picture
// stays and the sound runs out with a fade.
extern bool machinePaused;

// The machine's part of the frame end. Returns the T-states of the interrupt accepted: 0, 13
// or 19. In exact mode the frame loop takes the interrupt at the next frame's start instead,
// and this returns 0.
int32_t MachineFrameEnd();
// The whole frame end: the machine's part, then events, the pause and pacing; a timing mode
// chosen meanwhile takes over from here. Returns the interrupt's T-states as MachineFrameEnd
// does, for the mode that runs on.
int32_t EndOfFrame();
// The stored InterruptDelay: at most a second a frame; a negative value or one that is no
// number reads as the default, real speed.
int32_t ReadInterruptDelaySetting();
