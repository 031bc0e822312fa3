/*
 * Turns the tape's wish for speed into its own bit of unpacedRequests, leaving the other bits
 * alone.
 */
#include "spectrum/tape_hooks.h"

#include "spectrum/auto_load.h"
#include "spectrum/frame.h"

namespace {
bool unpacedForTape = false;
} // namespace

void FollowTapeSpeed() {
    const bool wanted = (tape.playing || TapeAutoLoading()) && tape.fastLoading;
    if (wanted == unpacedForTape) return;
    unpacedForTape = wanted;
    if (wanted)
        unpacedRequests |= unpacedByTapeLoading;
    else
        unpacedRequests &= ~uint32_t(unpacedByTapeLoading);
}

void TapeEndOfFrame() {
    TapeAutoLoadFrame();
    FollowTapeSpeed();
    DeckEndOfFrame();
    // The deck's frame end can change whether the tape plays.
    FollowTapeSpeed();
}
