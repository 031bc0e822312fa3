#include "tape/auto_load.h"

#include "machine/keyboard.h"
#include "machine/memory.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A Spectrum key by its half-row (address line A8 + row) and bit.
struct SpectrumKey {
    uint8_t row, mask;
};
constexpr SpectrumKey keyEnter{6, 0x01}, keyL{6, 0x02}, keyJ{6, 0x08};
constexpr SpectrumKey keyO{5, 0x02}, keyP{5, 0x01}, keyA{1, 0x01}, keyD{1, 0x04};
constexpr SpectrumKey keySymbolShift{7, 0x02};
constexpr SpectrumKey noKey{0, 0};

struct Chord {
    SpectrumKey key, with = noKey;
};

// Frames for the ROM to start (the 48K tests its memory; the 128 draws its menu), and for
// each press and each release.
constexpr int bootFrames = 150;
constexpr int pressFrames = 4;

std::vector<Chord> chords;
size_t nextChord = 0;
int framesLeft = 0;
bool pressed = false;
bool active = false;

// The original ROM carries its maker's name; the free ROM takes keywords letter by letter.
bool KeywordRom() {
    const uint8_t* rom = memory.banks[8];
    const char name[] = "Sinclair Research";
    return std::search(rom, rom + 16384, name, name + sizeof name - 1) != rom + 16384;
}

void Press(const Chord& chord, bool down) {
    for (const SpectrumKey& key : {chord.key, chord.with}) {
        if (key.mask == 0) continue;
        if (down)
            keyboard.eventRows[key.row] &= uint8_t(~key.mask);
        else
            keyboard.eventRows[key.row] |= key.mask;
    }
    ShowKeyEvents();
}

} // namespace

void StartTapeAutoLoad() {
    ResetMachine();
    ReleaseAllKeys();
    const Chord quote{keyP, keySymbolShift};
    if (hardware.model != Model::Spectrum48K)
        chords = {{keyEnter}};
    else if (KeywordRom())
        chords = {{keyJ}, quote, quote, {keyEnter}};
    else
        chords = {{keyL}, {keyO}, {keyA}, {keyD}, quote, quote, {keyEnter}};
    nextChord = 0;
    framesLeft = bootFrames;
    pressed = false;
    active = true;
}

bool TapeAutoLoading() {
    return active;
}

void TapeAutoLoadFrame() {
    if (!active || --framesLeft > 0) return;
    if (pressed) {
        Press(chords[nextChord++], false);
        pressed = false;
        if (nextChord == chords.size()) {
            active = false;
            machineAsReset = false; // a program is loading
            return;
        }
    } else {
        Press(chords[nextChord], true);
        pressed = true;
    }
    framesLeft = pressFrames;
}
