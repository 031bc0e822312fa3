#pragma once
// Frames against real time. Each frame is due one frame period after the one before it, so
// oversleeps never add up; while sound plays, the sound device is the clock and trims the
// period by a hair; after a stall the schedule starts afresh instead of catching up.
#include <cstdint>
#include <limits>

// When the current frame is due to end, in microseconds of the platform clock, or noFrameDue
// while no schedule runs (unpaced frames, a pause): the next paced frame then starts one.
inline constexpr int64_t noFrameDue = std::numeric_limits<int64_t>::min();
extern int64_t nextFrameTime;

// The first frame ends no earlier than `due`, whatever the speed (start-up: 20 ms after it).
void StartPacing(int64_t due);
// The next paced frame starts the schedule afresh from the clock.
void RestartPacing();

// A speed limit is set and nothing asks for unpaced frames.
bool FramesArePaced();
// Real microseconds per frame at the speed set, before any trim; 0 when unpaced.
int64_t FramePeriod();
// The last step of a frame: waits on the window's events until the frame is due, or starts the
// schedule afresh. The wait ends early when the machine pauses, runs unpaced or stops.
void PaceFrame();
