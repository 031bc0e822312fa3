#pragma once
// Rewind: the end of every frame the machine runs is kept, the last minute of them at real
// speed, as deltas in a bounded store (spectrum/state_ring.h); running unpaced, one frame for
// each real frame period. While the rewind key is held
// (timeControl.rewindHeld) each frame puts back the one before the frame shown and shows its
// picture instead of running on, silent; let go, the machine runs on from the frame shown with
// the input of that moment. The history starts afresh wherever the machine was changed from
// outside its frames (a snapshot, a reset, another model or timing mode, another tape):
// rewinding stops there and says so in the status strip.
#include <cstddef>
#include <cstdint>
#include <string>

// What the kept history starts at.
enum class RewindStart {
    switchedOn,   // the first frame kept, or Rewind turned on
    oldestKept,   // older frames were forgotten: the budget or the minute is full
    reset,        // the machine was reset (or built with a ROM image)
    modelChange,  // a reset into another model
    timingChange, // exact-hardware timing turned on or off
    snapshotLoad, // a snapshot was loaded
    tapeInserted, // a tape was put in
    tapeEjected,  // the tape was taken out
    tapeSaved,    // a program saved onto the tape
};

// The frames kept at most (a minute at 50 a second) and the memory they may take, everything
// the history holds counted.
inline constexpr size_t rewindFrames = 3000;
inline constexpr size_t rewindBudgetBytes = size_t(64) << 20;

// Called where the machine is changed from outside its frames in a way the frames before could
// not lead to: the history is cut at the next frame kept. A reset into another model is told
// as a reset; the model itself shows the difference.
void MarkRewindStart(RewindStart why);

// The machine's part of a frame end is done: keeps the frame (with Rewind on), cutting the
// history where the machine was changed from outside. `interruptTstates` is what the frame end
// returned, kept so that a frame put back ends as it did. With Rewind off, forgets everything.
void KeepFrameForRewind(int32_t interruptTstates);
// The rewind key is held and the history goes on where the machine stands: the next frame is
// one put back instead of one run.
bool RewindingNow();
// In place of running a frame: puts back the frame before the one shown (or, at the start of
// the history, the first again, saying once why it stops there) and shows its picture. Returns
// the interrupt T-states its frame end returned.
int32_t PutBackEarlierFrame();

// The status strip's words when rewinding stops at the history's start.
std::string RewindStartNotice(RewindStart why);
// What the history holds now: frames, and bytes of memory all told.
size_t RewindFramesKept();
size_t RewindBytesHeld();
