#include "spectrum/auto_load.h"

#include "machine/hardware.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "spectrum/reset.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

AutoLoad autoLoad;

namespace {

constexpr AutoLoadChord keyEnter{6, 0x01}, keyL{6, 0x02}, keyJ{6, 0x08};
constexpr AutoLoadChord keyO{5, 0x02}, keyA{1, 0x01}, keyD{1, 0x04};
// P with SYMBOL SHIFT.
constexpr AutoLoadChord quote{5, 0x01, 7, 0x02};

// Frames for the ROM to start (the 48K tests its memory; the 128 draws its menu), and for
// each press and each release.
constexpr int32_t bootFrames = 150;
constexpr int32_t pressFrames = 4;

// The original ROM carries its maker's name; the free ROM takes keywords letter by letter.
bool KeywordRom() {
    const uint8_t* rom = memory.banks[8];
    const char name[] = "Sinclair Research";
    return std::search(rom, rom + 16384, name, name + sizeof name - 1) != rom + 16384;
}

void Type(std::initializer_list<AutoLoadChord> chords) {
    std::copy(chords.begin(), chords.end(), autoLoad.chords.begin());
    autoLoad.chordCount = uint8_t(chords.size());
}

void Press(const AutoLoadChord& chord, bool down) {
    for (const auto& [row, mask] :
         {std::pair{chord.row, chord.mask}, std::pair{chord.withRow, chord.withMask}}) {
        if (mask == 0) continue;
        if (down)
            keyboard.eventRows[row] &= uint8_t(~mask);
        else
            keyboard.eventRows[row] |= mask;
    }
    ShowKeyEvents();
}

} // namespace

void StartTapeAutoLoad() {
    ResetMachine();
    ReleaseAllKeys();
    if (hardware.model != Model::Spectrum48K)
        Type({keyEnter});
    else if (KeywordRom())
        Type({keyJ, quote, quote, keyEnter});
    else
        Type({keyL, keyO, keyA, keyD, quote, quote, keyEnter});
    autoLoad.nextChord = 0;
    autoLoad.framesLeft = bootFrames;
    autoLoad.pressed = false;
    autoLoad.active = true;
}

bool TapeAutoLoading() {
    return autoLoad.active;
}

void TapeAutoLoadFrame() {
    if (!autoLoad.active || --autoLoad.framesLeft > 0) return;
    if (autoLoad.pressed) {
        Press(autoLoad.chords[autoLoad.nextChord++], false);
        autoLoad.pressed = false;
        if (autoLoad.nextChord == autoLoad.chordCount) {
            autoLoad.active = false;
            hardware.asReset = false; // a program is loading
            return;
        }
    } else {
        Press(autoLoad.chords[autoLoad.nextChord], true);
        autoLoad.pressed = true;
    }
    autoLoad.framesLeft = pressFrames;
}
