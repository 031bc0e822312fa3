#pragma once
// Where the tape meets the rest of the machine in the frame: the loader traps before each
// instruction (tape/rom_traps.h), the tape heard in the samples, the tape's part of the frame
// end, and the pace it asks for.
#include "processor/hot_inline.h"
#include "tape/tape_deck.h"

#include <cstdint>

// The tape heard through the speaker while it plays with Tape > Loading Noise on, quieter than
// the beeper: the sampling's input (sound/sampling.h).
struct TapeHeard {
    static constexpr int32_t noiseLevel = 8;
    HOT_INLINE static int32_t Level() {
        return tape.playing && tape.loadingNoise && TapeEarLevel() ? noiseLevel : 0;
    }
};

// Frames run unpaced while the tape plays or loads itself with Tape > Fast Loading on. The
// request is changed only when the wish changes, so that it is only ever the tape's own
// request that is taken back.
void FollowTapeSpeed();
// At each frame end: the next key of auto-loading, the deck's frame end (its motor follows the
// program's polling), and the pace following the tape.
void TapeEndOfFrame();
