#pragma once
// Loading a tape by itself: the machine is reset and, once its ROM has started, the keys that
// start the tape loader are typed, a press and a release each a few frames long: LOAD "" on
// the 48K (in keyword mode on the original ROM, letter by letter on the free one), the start-up
// menu's first item (the tape loader) on the 128 models.
// Whether a tape opened does so is the setting tape.autoLoad.
#include "tape/tape_deck.h"

#include <cstdint>

void StartTapeAutoLoad();
// True until the last key has been let go.
bool TapeAutoLoading();
// At each frame end (from the deck).
void TapeAutoLoadFrame();
