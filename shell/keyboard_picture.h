#pragma once
// The ZX Spectrum 48K keyboard with every legend on and around its 40 keys, drawn here.
#include <QImage>

#include <array>

constexpr int keyboardPictureWidth = 551, keyboardPictureHeight = 338;

struct SpectrumKeyLegends {
    const char* face;    // the letter or digit, or the name of a special key
    const char* keyword; // the keyword on the key (keyword mode)
    const char* symbol;  // red, on the key: with SYMBOL SHIFT
    const char* above;   // green, above the key: extended mode
    const char* below;   // red, below the key: extended mode with SYMBOL SHIFT
    const char* shifted; // white, above the digit keys: with CAPS SHIFT
    int graphic;         // the block graphic on keys 1 to 8, or -1
};

// The four rows of ten keys, left to right, top to bottom.
extern const std::array<std::array<SpectrumKeyLegends, 10>, 4> spectrumKeyboard;

QImage DrawSpectrumKeyboard();
