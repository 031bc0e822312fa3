#pragma once
// The machine's time as the processor counts it: T-states within the frame, the frames
// before it, and the frames ended.
#include "processor/hot_inline.h"

#include <cstdint>

struct FrameClock {
    // T-states of the current frame: runs from about -tstatesPerFrame up to 0. The frame
    // T-state is tstateCounter + tstatesPerFrame, 0 being the T-state at which the frame
    // interrupt is raised.
    int32_t tstateCounter = 0;
    // Processor T-states between two frame interrupts; set by the model.
    int32_t tstatesPerFrame = 69888;
    // T-states of all frames before this one, interrupt T-states included, so that
    // MachineTstates() runs on monotonically across frame ends.
    int64_t tstateFrameBase = 0;
    // Frames ended. Unpaced, the count passes 2^31 after some 40 hours: it wraps.
    int32_t frameCounter = 0;

    bool operator==(const FrameClock&) const = default;
};
extern FrameClock frameClock;

// The machine's own clock for devices that follow it (the tape). While an instruction runs it
// reads the T-state at the instruction's start in the simplified mode; in exact-hardware mode
// it advances with every bus cycle, so that a memory or port access sees its own T-state (see
// processor/bus.h).
inline int64_t MachineTstates() {
    return frameClock.tstateFrameBase + frameClock.tstateCounter;
}

HOT_INLINE int32_t FrameTstate() {
    return frameClock.tstateCounter + frameClock.tstatesPerFrame;
}
