// Keys the mapping tables leave out type the character the PC's layout gives them.
#include "machine/keyboard.h"
#include "machine_state.h"
#include "spectrum/ports.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {
class TypedKeysTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetMachineState(); }
};

using Rows = std::array<uint8_t, 8>;

// The rows with CAPS SHIFT, SYMBOL SHIFT and the named key (row, mask) pressed.
Rows Held(bool caps, bool symbol, int row = 0, uint8_t mask = 0) {
    Rows rows;
    rows.fill(255);
    if (caps) rows[0] &= 0xFE;
    if (symbol) rows[7] &= 0xFD;
    rows[size_t(row)] &= uint8_t(~mask);
    return rows;
}

constexpr uint16_t noShift = 0, shift = shiftStateShift;

TEST_F(TypedKeysTest, PunctuationTypesItsSymbolShiftCombination) {
    struct Case {
        uint16_t keyCode;
        char32_t character;
        uint16_t shiftState;
        Rows rows; // while the key is down
    };
    const std::vector<Case> cases = {
        {188, ',', noShift, Held(false, true, 7, 0x08)},  // N
        {190, '.', noShift, Held(false, true, 7, 0x04)},  // M
        {190, '>', shift, Held(false, true, 2, 0x10)},    // T: CAPS SHIFT let go
        {191, '/', noShift, Held(false, true, 0, 0x10)},  // V
        {191, '?', shift, Held(false, true, 0, 0x08)},    // C
        {222, '\'', noShift, Held(false, true, 4, 0x08)}, // 7
        {222, '"', shift, Held(false, true, 5, 0x01)},    // P
        {192, U'£', noShift, Held(false, true, 0, 0x04)}, // X, as a UK layout gives it
        {226, '<', noShift, Held(false, true, 2, 0x08)},  // R, the key beside left Shift
        // A French layout's key beside Enter gives '*'; its digit row keeps the digits.
        {220, '*', noShift, Held(false, true, 7, 0x10)}, // B
        // The listed keys keep their mapping: Shift+1 is still EDIT, Shift+; still ':'.
        {49, '!', shift, Held(true, false, 3, 0x01)},
        {186, ':', shift, Held(false, true, 0, 0x02)},
        // A character with no combination, such as '[', types nothing.
        {219, '[', noShift, Held(false, false)},
    };
    for (const Case& c : cases) {
        ReleaseAllKeys();
        ApplyTypedKeyEvent(true, c.keyCode, c.character, c.shiftState);
        EXPECT_EQ(keyboard.rows, c.rows) << c.keyCode << " " << uint32_t(c.character);
        ApplyTypedKeyEvent(false, c.keyCode, 0, c.shiftState);
        KeyboardFrameEnd();
        // Shift, still held, is CAPS SHIFT again.
        EXPECT_EQ(keyboard.rows, Held(c.shiftState & shift, false)) << c.keyCode;
    }
}

// With the PC's symbols chosen for the digits, Shift and a main-block digit type what the PC
// layout shows on the key; without Shift, or with Ctrl too, the digit keys are as before.
TEST_F(TypedKeysTest, ShiftedDigitsTypeThePcSymbolsWhenChosen) {
    struct Case {
        uint16_t keyCode;
        char32_t character;
        uint16_t shiftState;
        Rows rows; // while the key is down
    };
    constexpr uint16_t shiftCtrl = shiftStateShift | shiftStateCtrl;
    const std::vector<Case> cases = {
        // A US layout's ! @ # $ % ^ & * ( ).
        {'1', '!', shift, Held(false, true, 3, 0x01)},
        {'2', '@', shift, Held(false, true, 3, 0x02)},
        {'3', '#', shift, Held(false, true, 3, 0x04)},
        {'4', '$', shift, Held(false, true, 3, 0x08)},
        {'5', '%', shift, Held(false, true, 3, 0x10)},
        {'6', '^', shift, Held(false, true, 6, 0x10)}, // H: the up arrow
        {'7', '&', shift, Held(false, true, 4, 0x10)}, // 6
        {'8', '*', shift, Held(false, true, 7, 0x10)}, // B
        {'9', '(', shift, Held(false, true, 4, 0x04)}, // 8
        {'0', ')', shift, Held(false, true, 4, 0x02)}, // 9
        // A UK layout's " and £; a French layout's Shift+1 gives the digit itself.
        {'2', '"', shift, Held(false, true, 5, 0x01)},
        {'3', U'£', shift, Held(false, true, 0, 0x04)},
        {'1', '1', shift, Held(false, false, 3, 0x01)},
        // A character the Spectrum has not types nothing; Shift is still CAPS SHIFT.
        {'3', U'§', shift, Held(true, false)},
        // Unshifted, or with Ctrl as well, the digit is the Spectrum's digit key as before.
        {'2', '2', noShift, Held(false, false, 3, 0x02)},
        {'2', '@', shiftCtrl, Held(true, true, 3, 0x02)},
    };
    keyboard.pcSymbolsOnShiftedDigits = true;
    for (const Case& c : cases) {
        ReleaseAllKeys();
        ApplyTypedKeyEvent(true, c.keyCode, c.character, c.shiftState);
        EXPECT_EQ(keyboard.rows, c.rows) << c.keyCode << " " << uint32_t(c.character);
        ApplyTypedKeyEvent(false, c.keyCode, 0, c.shiftState);
        KeyboardFrameEnd();
        EXPECT_EQ(keyboard.rows, Held(c.shiftState & shift, c.shiftState & shiftStateCtrl))
            << c.keyCode << " " << uint32_t(c.character);
    }
    keyboard.pcSymbolsOnShiftedDigits = false;
}

// Shift let go before the key: the symbol stays typed until the key goes up, and CAPS SHIFT
// comes back with Shift held after it.
TEST_F(TypedKeysTest, ShiftChangesWhileTheKeyIsDown) {
    ApplyTypedKeyEvent(true, 16, 0, shift); // Shift down
    ApplyTypedKeyEvent(true, 222, '"', shift);
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Held(false, true, 5, 0x01));
    ApplyTypedKeyEvent(false, 16, 0, noShift);
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Held(false, true, 5, 0x01));
    ApplyTypedKeyEvent(true, 16, 0, shift);
    ApplyTypedKeyEvent(false, 222, 0, shift);
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Held(true, false));
}
} // namespace
