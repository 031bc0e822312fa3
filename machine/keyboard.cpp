#include "machine/keyboard.h"

#include "machine/ports.h"
#include "processor/frame.h"

#include <array>
#include <cstddef>

std::array<uint8_t, 8> keyEventRows{255, 255, 255, 255, 255, 255, 255, 255};

namespace {
// Keys whose state in keyRows changed since the last frame end: the machine has not yet had a
// whole frame with them so.
std::array<uint8_t, 8> keyChangedThisFrame{};

struct SpectrumKey {
    uint8_t row;
    uint8_t mask;
};

// The half-rows of keyRows, bit 0 first: ^ is CAPS SHIFT, $ SYMBOL SHIFT, a newline ENTER.
constexpr std::array<const char*, 8> halfRows = {"^ZXCV", "ASDFG", "QWERT",  "12345",
                                                 "09876", "POIUY", "\nLKJH", " $MNB"};

constexpr SpectrumKey KeyFor(char name) {
    for (uint8_t row = 0; row < halfRows.size(); ++row)
        for (uint8_t bit = 0; bit < 5; ++bit)
            if (halfRows[row][bit] == name) return {row, uint8_t(1 << bit)};
    return {0, 0};
}

constexpr SpectrumKey capsShift = KeyFor('^'), symbolShift = KeyFor('$');

// Plain keys by PC key code; a zero mask means the code is not a plain key.
constexpr std::array<SpectrumKey, 256> plainKeys = [] {
    std::array<SpectrumKey, 256> table{};
    table[13] = KeyFor('\n');
    table[32] = KeyFor(' ');
    for (char digit = '0'; digit <= '9'; ++digit) {
        table[uint8_t(digit)] = KeyFor(digit);
        table[96 + (digit - '0')] = KeyFor(digit);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        table[uint8_t(letter)] = KeyFor(letter);
    return table;
}();

// The keys typing a character, by key code: the Spectrum key each holds with SYMBOL SHIFT.
std::array<char, 256> symbolKeysHeld{};
int symbolKeysDown = 0;

void Press(SpectrumKey key) {
    keyEventRows[key.row] &= uint8_t(~key.mask);
}
void Release(SpectrumKey key) {
    keyEventRows[key.row] |= key.mask;
}
void Set(SpectrumKey key, bool pressed) {
    pressed ? Press(key) : Release(key);
}

// A key that brings CAPS SHIFT or SYMBOL SHIFT along when it goes down; on the way up only
// the key itself is released and the shift is left to the modifier state.
void ApplyShiftedKey(bool down, SpectrumKey shift, char name) {
    if (down) {
        Press(shift);
        Press(KeyFor(name));
    } else {
        Release(KeyFor(name));
    }
}

// The punctuation keys give a symbol-shifted key whichever PC Shift state is held.
void ApplyPunctuationKey(bool down, bool shifted, char unshiftedName, char shiftedName) {
    if (down) {
        Release(capsShift);
        Press(symbolShift);
        Press(KeyFor(shifted ? shiftedName : unshiftedName));
    } else {
        Release(KeyFor(unshiftedName));
        Release(KeyFor(shiftedName));
        Release(symbolShift);
    }
}
} // namespace

void ApplyKeyEvent(bool down, uint16_t keyCode, uint16_t shiftState) {
    if (down) machineAsReset = false;
    bool shifted = shiftState & shiftStateShift;
    // A key typing a symbol holds SYMBOL SHIFT and keeps CAPS SHIFT off while it is down.
    Set(capsShift, shifted && symbolKeysDown == 0);
    Set(symbolShift, (shiftState & shiftStateCtrl) || symbolKeysDown > 0);

    switch (keyCode) {
    case 8: ApplyShiftedKey(down, capsShift, '0'); break;
    case 37: ApplyShiftedKey(down, capsShift, '5'); break;
    case 38: ApplyShiftedKey(down, capsShift, '7'); break;
    case 39: ApplyShiftedKey(down, capsShift, '8'); break;
    case 40: ApplyShiftedKey(down, capsShift, '6'); break;
    case 106: ApplyShiftedKey(down, symbolShift, 'B'); break;
    case 107: ApplyShiftedKey(down, symbolShift, 'K'); break;
    case 109: ApplyShiftedKey(down, symbolShift, 'J'); break;
    case 110: ApplyShiftedKey(down, symbolShift, 'M'); break;
    case 111: ApplyShiftedKey(down, symbolShift, 'V'); break;
    case 186: ApplyPunctuationKey(down, shifted, 'O', 'Z'); break;
    case 187: ApplyPunctuationKey(down, shifted, 'L', 'K'); break;
    case 189: ApplyPunctuationKey(down, shifted, 'J', '0'); break;
    default:
        if (keyCode < plainKeys.size() && plainKeys[keyCode].mask) Set(plainKeys[keyCode], down);
        break;
    }
    ShowKeyEvents();
}

namespace {
bool ListedKeyCode(uint16_t keyCode) {
    switch (keyCode) {
    case 8:
    case 37:
    case 38:
    case 39:
    case 40:
    case 106:
    case 107:
    case 109:
    case 110:
    case 111:
    case 186:
    case 187:
    case 189: return true;
    default: return keyCode < plainKeys.size() && plainKeys[keyCode].mask;
    }
}
} // namespace

char SymbolShiftKeyFor(char32_t character) {
    switch (character) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '&': return '6';
    case '\'': return '7';
    case '(': return '8';
    case ')': return '9';
    case '_': return '0';
    case '<': return 'R';
    case '>': return 'T';
    case ';': return 'O';
    case '"': return 'P';
    case '^': return 'H'; // the up arrow
    case '-': return 'J';
    case '+': return 'K';
    case '=': return 'L';
    case ':': return 'Z';
    case U'£': return 'X';
    case '?': return 'C';
    case '/': return 'V';
    case '*': return 'B';
    case ',': return 'N';
    case '.': return 'M';
    default: return 0;
    }
}

void ApplyTypedKeyEvent(bool down, uint16_t keyCode, char32_t character, uint16_t shiftState) {
    if (ListedKeyCode(keyCode) || keyCode >= symbolKeysHeld.size()) {
        ApplyKeyEvent(down, keyCode, shiftState);
        return;
    }
    char& held = symbolKeysHeld[keyCode];
    if (held) {
        // A repeat, or the key's release: either way the key it pressed goes up first.
        Release(KeyFor(held));
        held = 0;
        --symbolKeysDown;
    }
    if (down) {
        held = SymbolShiftKeyFor(character);
        if (held) {
            ++symbolKeysDown;
            Press(KeyFor(held));
        }
    }
    ApplyKeyEvent(down, keyCode, shiftState);
}

void ShowKeyEvents() {
    // A symbol typed right after Shift went down lets CAPS SHIFT go in the frame it came: its
    // presses wait with that release, or the machine would see both shifts (extended mode).
    const bool capsReleaseWaits = !(keyRows[capsShift.row] & capsShift.mask) &&
                                  (keyEventRows[capsShift.row] & capsShift.mask) &&
                                  (keyChangedThisFrame[capsShift.row] & capsShift.mask);
    for (size_t row = 0; row < keyRows.size(); ++row) {
        uint8_t showing = uint8_t((keyRows[row] ^ keyEventRows[row]) & ~keyChangedThisFrame[row]);
        if (capsReleaseWaits) showing &= uint8_t(~keyRows[row]); // releases only
        keyRows[row] ^= showing;
        keyChangedThisFrame[row] |= showing;
    }
}

void ReleaseAllKeys() {
    symbolKeysHeld.fill(0);
    symbolKeysDown = 0;
    keyRows.fill(255);
    keyEventRows.fill(255);
    keyChangedThisFrame.fill(0);
}

void LiftAllKeys() {
    symbolKeysHeld.fill(0);
    symbolKeysDown = 0;
    keyEventRows.fill(255);
    ShowKeyEvents();
}

void KeyboardFrameEnd() {
    keyChangedThisFrame.fill(0);
    ShowKeyEvents();
}
