#pragma once
// Loading a tape by itself: the machine is reset and, once its ROM has started, the keys that
// start the tape loader are typed, a press and a release each a few frames long: LOAD "" on
// the 48K (in keyword mode on the original ROM, letter by letter on the free one), the start-up
// menu's first item (the tape loader) on the 128 models. Whether a tape opened does so is the
// setting tape.autoLoad.
#include <array>
#include <cstdint>

// A key or two pressed together, by half-row (address line A8 + row) and bit; a mask of 0 for
// none.
struct AutoLoadChord {
    uint8_t row = 0, mask = 0;
    uint8_t withRow = 0, withMask = 0;

    bool operator==(const AutoLoadChord&) const = default;
};

struct AutoLoad {
    std::array<AutoLoadChord, 8> chords = {};
    uint8_t chordCount = 0, nextChord = 0;
    int32_t framesLeft = 0;
    bool pressed = false;
    bool active = false;

    bool operator==(const AutoLoad&) const = default;
};
extern AutoLoad autoLoad;

void StartTapeAutoLoad();
// True until the last key has been let go.
bool TapeAutoLoading();
// At each frame end.
void TapeAutoLoadFrame();
