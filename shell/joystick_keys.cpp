#include "shell/joystick_keys.h"

#include "machine/joystick.h"

#include <QKeyEvent>

#include <cstdint>
#include <map>

bool cursorKeysDriveJoystick = false;

namespace {
// The keys held now by physical key, each with what it holds, so that releases in any order
// come out right.
std::map<int64_t, uint8_t> heldKeys;

// The keypad's digit, whatever Num Lock makes of the key: with it off the keypad gives the
// cursor block's keys, still marked as the keypad's. -1 for none.
int KeypadDigit(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Insert: return 0;
    case Qt::Key_End: return 1;
    case Qt::Key_Down: return 2;
    case Qt::Key_PageDown: return 3;
    case Qt::Key_Left: return 4;
    case Qt::Key_Clear: return 5;
    case Qt::Key_Right: return 6;
    case Qt::Key_Home: return 7;
    case Qt::Key_Up: return 8;
    case Qt::Key_PageUp: return 9;
    default: return -1;
    }
}

uint8_t KeypadDirections(int digit) {
    constexpr uint8_t byDigit[10] = {joystickFire,  joystickDown | joystickLeft,
                                     joystickDown,  joystickDown | joystickRight,
                                     joystickLeft,  joystickFire,
                                     joystickRight, joystickUp | joystickLeft,
                                     joystickUp,    joystickUp | joystickRight};
    return digit >= 0 ? byDigit[digit] : 0;
}

uint8_t CursorKeyDirections(int key) {
    switch (key) {
    case Qt::Key_Up: return joystickUp;
    case Qt::Key_Down: return joystickDown;
    case Qt::Key_Left: return joystickLeft;
    case Qt::Key_Right: return joystickRight;
    default: return 0;
    }
}

void ShowHeldKeys() {
    uint8_t directions = 0;
    for (const auto& [key, held] : heldKeys)
        directions |= held;
    SetJoystickInput(joystickFromKeys, directions);
}
} // namespace

bool JoystickKeyEvent(const QKeyEvent& event, bool down) {
    if (joystick.type == joystickNone) return false;
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const int key = event.key();
    // The physical key: its native keycode where the platform gives one, otherwise its place
    // on the keypad or the key itself. Num Lock or Shift may change between press and release.
    const int64_t physical = event.nativeScanCode() != 0 ? int64_t(event.nativeScanCode()) << 32
                             : keypad                    ? int64_t(1) << 31 | KeypadDigit(key)
                                                         : int64_t(key);
    if (!down && heldKeys.erase(physical) > 0) {
        ShowHeldKeys();
        return true;
    }
    const uint8_t directions = keypad                    ? KeypadDirections(KeypadDigit(key))
                               : cursorKeysDriveJoystick ? CursorKeyDirections(key)
                                                         : 0;
    if (directions == 0) return false;
    if (down) heldKeys[physical] = directions;
    ShowHeldKeys();
    return true;
}

void ReleaseJoystickKeys() {
    heldKeys.clear();
    ShowHeldKeys();
}
