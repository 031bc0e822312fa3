#include "machine/keyboard_timing.h"
#include "machine_state.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {
class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetMachineState(); }
};

struct Key {
    int row;
    uint8_t mask;
};
constexpr Key caps{0, 0x01}, symbol{7, 0x02};

using Rows = std::array<uint8_t, 8>;

Rows Pressed(std::initializer_list<Key> keys) {
    Rows rows;
    rows.fill(255);
    for (Key key : keys)
        rows[key.row] &= uint8_t(~key.mask);
    return rows;
}

constexpr uint16_t noShift = 0, shift = shiftStateShift, ctrl = shiftStateCtrl;

// One event a frame: what the machine sees once it has had time to see it.
void KeyEventThenFrame(bool down, uint16_t keyCode, uint16_t shiftState) {
    ApplyKeyEvent(down, keyCode, shiftState);
    KeyboardFrameEnd();
}
} // namespace

TEST_F(KeyboardTest, PlainKeysPressAndReleaseTheirSpectrumKey) {
    struct Case {
        uint16_t code;
        Key key;
    };
    const std::vector<Case> cases = {
        {13, {6, 0x01}},  {32, {7, 0x01}},  {'1', {3, 0x01}}, {'5', {3, 0x10}}, {'6', {4, 0x10}},
        {'9', {4, 0x02}}, {'0', {4, 0x01}}, {'A', {1, 0x01}}, {'G', {1, 0x10}}, {'H', {6, 0x10}},
        {'L', {6, 0x02}}, {'Q', {2, 0x01}}, {'T', {2, 0x10}}, {'P', {5, 0x01}}, {'Y', {5, 0x10}},
        {'Z', {0, 0x02}}, {'V', {0, 0x10}}, {'B', {7, 0x10}}, {'M', {7, 0x04}}, {96, {4, 0x01}},
        {97, {3, 0x01}},  {103, {4, 0x08}}, {105, {4, 0x02}},
    };
    for (const Case& c : cases) {
        KeyEventThenFrame(true, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({c.key})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({})) << "key code " << c.code;
    }
}

TEST_F(KeyboardTest, CursorKeysAndBackspaceBringCapsShiftOnTheWayDownOnly) {
    struct Case {
        uint16_t code;
        Key key;
    };
    const std::vector<Case> cases = {
        {8, {4, 0x01}}, {37, {3, 0x10}}, {38, {4, 0x08}}, {39, {4, 0x04}}, {40, {4, 0x10}}};
    for (const Case& c : cases) {
        KeyEventThenFrame(true, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({caps, c.key})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, shift); // PC Shift still held: CAPS SHIFT stays
        EXPECT_EQ(keyboard.rows, Pressed({caps})) << "key code " << c.code;
        KeyEventThenFrame(false, 16, noShift);
    }
}

TEST_F(KeyboardTest, KeypadOperatorsBringSymbolShiftOnTheWayDownOnly) {
    struct Case {
        uint16_t code;
        Key key;
    };
    const std::vector<Case> cases = {
        {106, {7, 0x10}}, {107, {6, 0x04}}, {109, {6, 0x08}}, {110, {7, 0x04}}, {111, {0, 0x10}}};
    for (const Case& c : cases) {
        KeyEventThenFrame(true, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({symbol, c.key})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, ctrl);
        EXPECT_EQ(keyboard.rows, Pressed({symbol})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({})) << "key code " << c.code;
    }
}

TEST_F(KeyboardTest, PunctuationKeysChooseBySymbolShiftAndPCShift) {
    struct Case {
        uint16_t code;
        Key plain, shifted;
    };
    const std::vector<Case> cases = {
        {186, {5, 0x02}, {0, 0x02}}, // ; and :
        {187, {6, 0x02}, {6, 0x04}}, // = and +
        {189, {6, 0x08}, {4, 0x01}}, // - and _
    };
    for (const Case& c : cases) {
        KeyEventThenFrame(true, c.code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({symbol, c.plain})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, ctrl); // SYMBOL SHIFT goes even while Ctrl is held
        EXPECT_EQ(keyboard.rows, Pressed({})) << "key code " << c.code;

        KeyEventThenFrame(true, c.code, shift); // CAPS SHIFT released although PC Shift is held
        EXPECT_EQ(keyboard.rows, Pressed({symbol, c.shifted})) << "key code " << c.code;
        KeyEventThenFrame(false, c.code, shift);
        EXPECT_EQ(keyboard.rows, Pressed({caps})) << "key code " << c.code;
        KeyEventThenFrame(false, 16, noShift);
    }
}

TEST_F(KeyboardTest, ModifierKeysAndUnlistedKeys) {
    KeyEventThenFrame(true, 16, shift);
    EXPECT_EQ(keyboard.rows, Pressed({caps}));
    KeyEventThenFrame(true, 17, shift | ctrl);
    EXPECT_EQ(keyboard.rows, Pressed({caps, symbol}));
    KeyEventThenFrame(false, 16, ctrl);
    EXPECT_EQ(keyboard.rows, Pressed({symbol}));
    KeyEventThenFrame(false, 17, noShift);
    EXPECT_EQ(keyboard.rows, Pressed({}));

    const std::vector<uint16_t> unlisted = {9,   27,  33,  34,  35,  36,  45,  46,  112,
                                            188, 190, 191, 219, 221, 222, 108, 300, 0xFFFF};
    for (uint16_t code : unlisted) {
        KeyEventThenFrame(true, code, noShift);
        EXPECT_EQ(keyboard.rows, Pressed({})) << "key code " << code;
        KeyEventThenFrame(true, code, shift);
        EXPECT_EQ(keyboard.rows, Pressed({caps})) << "key code " << code;
        KeyEventThenFrame(false, code, noShift);
    }
}

TEST_F(KeyboardTest, CtrlDoesNotTurnLowKeyCodesIntoOtherKeys) {
    // Ctrl+Enter stays ENTER (with SYMBOL SHIFT); it must not become keypad minus.
    KeyEventThenFrame(true, 13, ctrl);
    EXPECT_EQ(keyboard.rows, Pressed({symbol, {6, 0x01}}));
    // Ctrl released first: the Enter key-up still finds and releases ENTER.
    KeyEventThenFrame(false, 17, noShift);
    KeyEventThenFrame(false, 13, noShift);
    EXPECT_EQ(keyboard.rows, Pressed({}));

    KeyEventThenFrame(true, 32, ctrl); // SYMBOL SHIFT + SPACE, the BREAK of many programs
    EXPECT_EQ(keyboard.rows, Pressed({symbol, {7, 0x01}}));
}

TEST_F(KeyboardTest, HeldCursorKeyAndPlainKeyTogether) {
    KeyEventThenFrame(true, 37, noShift); // Left: CAPS SHIFT + 5
    KeyEventThenFrame(true, 'A', noShift);
    EXPECT_EQ(keyboard.rows, Pressed({{3, 0x10}, {1, 0x01}}));
    KeyEventThenFrame(true, 37, noShift); // the repeat presses CAPS SHIFT again
    EXPECT_EQ(keyboard.rows, Pressed({caps, {3, 0x10}, {1, 0x01}}));
}

TEST_F(KeyboardTest, KeysOfOneHalfRowAreIndependent) {
    KeyEventThenFrame(true, 'Q', noShift);
    KeyEventThenFrame(true, 'E', noShift);
    EXPECT_EQ(keyboard.rows, Pressed({{2, 0x01}, {2, 0x04}}));
    EXPECT_EQ(PortIn(0xFBFE), 0xFA);
    KeyEventThenFrame(false, 'Q', noShift);
    EXPECT_EQ(keyboard.rows, Pressed({{2, 0x04}}));

    KeyEventThenFrame(true, 'Z', shift);
    ReleaseAllKeys();
    EXPECT_EQ(keyboard.rows, Pressed({}));
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(PortIn(uint16_t(~(0x100 << line) & 0xFFFE)), 255);
}

TEST_F(KeyboardTest, EveryKeyStateLastsTheMachineAFrame) {
    const Rows q = Pressed({{2, 0x01}}), w = Pressed({{2, 0x02}}), e = Pressed({{2, 0x04}}),
               we = Pressed({{2, 0x06}});
    // Pressed and released between two frames: the machine still has the press for a frame.
    ApplyKeyEvent(true, 'Q', noShift);
    ApplyKeyEvent(false, 'Q', noShift);
    EXPECT_EQ(keyboard.rows, q);
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Pressed({}));
    // Keys pressed and let go one after the other between two frames come as they were
    // typed, a frame each: W, then W and E, then E, then none.
    KeyboardFrameEnd();
    ApplyKeyEvent(true, 'W', noShift);
    ApplyKeyEvent(true, 'E', noShift);
    ApplyKeyEvent(false, 'W', noShift);
    ApplyKeyEvent(false, 'E', noShift);
    for (const Rows& rows : {w, we, e, Pressed({})}) {
        EXPECT_EQ(keyboard.rows, rows);
        KeyboardFrameEnd();
    }
    EXPECT_EQ(keyboard.rows, Pressed({}));
}

// The ROM takes a key seen again within four frames of going up for the same keystroke still
// held: a second press waits until the key has been up that long, and what comes after it
// waits too. The shifts it reads afresh every time.
TEST_F(KeyboardTest, AKeyLetGoStaysUpForFourFramesBeforeItGoesDownAgain) {
    const Rows q = Pressed({{2, 0x01}}), qw = Pressed({{2, 0x03}});
    KeyEventThenFrame(true, 'Q', noShift);
    ApplyKeyEvent(false, 'Q', noShift);
    ApplyKeyEvent(true, 'Q', noShift);
    ApplyKeyEvent(true, 'W', noShift);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(keyboard.rows, Pressed({})) << "frame " << frame;
        KeyboardFrameEnd();
    }
    EXPECT_EQ(keyboard.rows, q);
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, qw);

    ReleaseAllKeys();
    KeyEventThenFrame(true, 16, shift);
    KeyEventThenFrame(false, 16, noShift);
    ApplyKeyEvent(true, 16, shift);
    EXPECT_EQ(keyboard.rows, Pressed({caps}));
}

// Taps of one key queued faster than the ROM can count them: each still comes as a press of
// its own until the keys are half a second behind; from then on a press waits no longer.
TEST_F(KeyboardTest, AKeyHammeredFasterThanTheRomCountsDoesNotFallEverFurtherBehind) {
    constexpr int taps = 20;
    for (int tap = 0; tap < taps; ++tap) {
        ApplyKeyEvent(true, 'Q', noShift);
        ApplyKeyEvent(false, 'Q', noShift);
    }
    int presses = 0, frames = 0;
    bool down = false;
    for (; frames < 200 && (frames == 0 || keyboard.rows != Pressed({}) || presses < taps);
         ++frames) {
        const bool now = !(keyboard.rows[2] & 0x01);
        presses += now && !down;
        down = now;
        KeyboardFrameEnd();
    }
    EXPECT_EQ(presses, taps);
    // Five frames a tap until the catch-up, two after it.
    EXPECT_LE(frames, int(catchUpFrames) + 2 * taps);
}

// Shift and a symbol key between two frames, as a quick typist or a scripted Shift+' gives
// them: CAPS SHIFT has its frame, then SYMBOL SHIFT and the key come, never both shifts.
TEST_F(KeyboardTest, ASymbolTypedRightAfterShiftWaitsForCapsShiftToGoUp) {
    constexpr Key p{5, 0x01}, z{0, 0x02};
    ApplyKeyEvent(true, 16, shift);
    ApplyTypedKeyEvent(true, 222, U'"', shift);
    EXPECT_EQ(keyboard.rows, Pressed({caps}));
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Pressed({symbol, p}));
    ApplyTypedKeyEvent(false, 222, 0, shift);
    ApplyKeyEvent(false, 16, noShift);
    for (int frame = 0; frame < 3; ++frame)
        KeyboardFrameEnd();
    // The listed punctuation keys likewise: Shift+; is the colon, SYMBOL SHIFT + Z.
    ApplyKeyEvent(true, 16, shift);
    ApplyKeyEvent(true, 186, shift);
    EXPECT_EQ(keyboard.rows, Pressed({caps}));
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Pressed({symbol, z}));
}

TEST_F(KeyboardTest, LiftingAllKeysLetsAPressNotYetSeenHaveItsFrame) {
    KeyEventThenFrame(true, 'Q', noShift);
    ApplyKeyEvent(true, 'W', shift);
    LiftAllKeys();
    EXPECT_EQ(keyboard.rows, Pressed({caps, {2, 0x03}}));
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Pressed({}));
    // Nothing comes back: the PC key-ups that went elsewhere are not needed.
    KeyboardFrameEnd();
    EXPECT_EQ(keyboard.rows, Pressed({}));
}
