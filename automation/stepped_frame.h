#pragma once
// A frame's instructions run one at a time, for what must look between two of them: a run's
// stop address, and the input recordings' count of opcode fetches (M1 cycles), taken from the
// refresh counter rather than counted apart. Slower than the frame loop's own, and used only
// while something needs it (spectrum/frame_loop.h: steppedFrameInstructions). It runs the
// instructions, the tape traps and the sound as that loop does, so that a frame comes out the
// same either way.
#include <cstdint>
#include <optional>

struct SteppedFrame {
    std::optional<uint16_t> stopAt; // cut the frame short before an instruction there
    // End the frame once this many fetches have run, rather than at the frame's length.
    std::optional<uint32_t> fetchTarget;
    bool tapeTraps = true;
    bool countFetches = true; // with a fetch target, always
};

struct SteppedFrameEnd {
    enum class Kind {
        ended,          // at its length, or at its fetch target
        stopped,        // before an instruction at stopAt
        targetOvershot, // the fetch target lies inside the last instruction
    };
    Kind kind = Kind::ended;
    uint32_t fetches = 0; // from the frame's start, the interrupt's acknowledge not counted
    // The last instruction took the counter to the frame's length, where the frame loop's own
    // frames end (false for a frame ended by its fetch target before or well after that).
    bool atFrameLength = false;
};

SteppedFrameEnd RunSteppedFrame(const SteppedFrame& frame);
