#pragma once
// The recent past of the machine under the debugger, for stepping back: the machine captured
// at the start of each frame, and again wherever it was changed while it stood still (a
// register edited, a key pressed, a snapshot opened). Any point of a frame is the capture at
// or before it in that frame, run on to it; the run is exact because nothing else changes the
// machine within a frame.
#include "spectrum/machine.h"

#include <array>
#include <compare>
#include <cstdint>
#include <memory>

// A moment of the run: the frame, as the debugger counts them, and the steps taken in it (an
// instruction, or the acceptance of an interrupt).
struct RunPoint {
    uint64_t frame = 0;
    uint32_t step = 0;
    auto operator<=>(const RunPoint&) const = default;
};

class StepHistory {
  public:
    // Three seconds of frames at real speed.
    static constexpr size_t capacity = 150;

    // The live machine at point, after every point already kept (a later one is dropped
    // first; one at the same point is replaced). The oldest goes when the history is full; the
    // captures' memory is kept for the next.
    void Record(RunPoint point);
    // The latest capture at or before point within point's frame, or nullptr.
    const Machine* Before(RunPoint point, RunPoint& at) const;
    // Forgets the captures after point: the machine runs on from there another way.
    void DropAfter(RunPoint point);
    void Clear() { count = 0; }
    // Gives the captures' memory back.
    void Release();
    bool Empty() const { return count == 0; }

  private:
    struct Entry {
        RunPoint point;
        std::unique_ptr<Machine> machine;
    };
    Entry& At(size_t index) { return entries[(first + index) % capacity]; }
    const Entry& At(size_t index) const { return entries[(first + index) % capacity]; }

    std::array<Entry, capacity> entries;
    size_t first = 0, count = 0;
};
