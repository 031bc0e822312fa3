#include "machine/keyboard.h"

#include "machine/hardware.h"
#include "machine/keyboard_timing.h"

#include <array>
#include <cstddef>

Keyboard keyboard;

namespace {
struct SpectrumKey {
    uint8_t row;
    uint8_t mask;
};

// The half-rows of keyboard.rows, bit 0 first: ^ is CAPS SHIFT, $ SYMBOL SHIFT, a newline ENTER.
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

void ForgetTypedKeys() {
    keyboard.typedKeysHeld.fill({});
    keyboard.typedKeysDown = 0;
    keyboard.symbolTypedDown = 0;
}

void Press(SpectrumKey key) {
    keyboard.eventRows[key.row] &= uint8_t(~key.mask);
}
void Release(SpectrumKey key) {
    keyboard.eventRows[key.row] |= key.mask;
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
    if (down) hardware.asReset = false;
    bool shifted = shiftState & shiftStateShift;
    Set(capsShift, shifted && keyboard.typedKeysDown == 0);
    Set(symbolShift, (shiftState & shiftStateCtrl) || keyboard.symbolTypedDown > 0);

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

namespace {
// A digit types as itself: a French layout gives the digits with Shift.
TypedKey TypedKeyFor(char32_t character) {
    if (character >= '0' && character <= '9') return {char(character), false};
    return {SymbolShiftKeyFor(character), true};
}

// Keys the tables leave out type their character; so do the main block's digits with Shift
// (and no Ctrl) when the PC's symbols are chosen for them.
bool TypesItsCharacter(uint16_t keyCode, uint16_t shiftState) {
    if (!ListedKeyCode(keyCode)) return true;
    const bool shiftOnly = (shiftState & (shiftStateShift | shiftStateCtrl)) == shiftStateShift;
    return keyboard.pcSymbolsOnShiftedDigits && keyCode >= '0' && keyCode <= '9' && shiftOnly;
}
} // namespace

void ApplyTypedKeyEvent(bool down, uint16_t keyCode, char32_t character, uint16_t shiftState) {
    if (keyCode >= keyboard.typedKeysHeld.size()) {
        ApplyKeyEvent(down, keyCode, shiftState);
        return;
    }
    TypedKey& held = keyboard.typedKeysHeld[keyCode];
    const bool wasTyping = held.name != 0;
    if (wasTyping) {
        // A repeat, or the key's release: either way the key it pressed goes up first.
        Release(KeyFor(held.name));
        --keyboard.typedKeysDown;
        if (held.symbol) --keyboard.symbolTypedDown;
        held = {};
    }
    uint16_t tableCode = keyCode;
    if (down ? TypesItsCharacter(keyCode, shiftState) : wasTyping) {
        tableCode = 0; // listed in no table: the character alone decides
        if (down) held = TypedKeyFor(character);
        if (held.name) {
            ++keyboard.typedKeysDown;
            if (held.symbol) ++keyboard.symbolTypedDown;
            Press(KeyFor(held.name));
        }
    }
    ApplyKeyEvent(down, tableCode, shiftState);
}

void ReleaseAllKeys() {
    ForgetTypedKeys();
    keyboard.eventRows.fill(255);
    ResetKeyTiming();
}

void LiftAllKeys() {
    ForgetTypedKeys();
    keyboard.eventRows.fill(255);
    ShowKeyEvents();
}
