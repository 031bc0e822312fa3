#include "shell/joystick_keys.h"

#include "machine/joystick.h"

#include <QKeyEvent>

#include <map>

bool cursorKeysDriveJoystick = false;

namespace {
// The keys held now, each with what it holds, so that releases in any order come out right.
std::map<int, uint8_t> heldKeys;

// With Num Lock off the keypad gives the cursor block's keys, still marked as the keypad's.
uint8_t KeypadDirections(int key) {
    switch (key) {
    case Qt::Key_8:
    case Qt::Key_Up: return joystickUp;
    case Qt::Key_2:
    case Qt::Key_Down: return joystickDown;
    case Qt::Key_4:
    case Qt::Key_Left: return joystickLeft;
    case Qt::Key_6:
    case Qt::Key_Right: return joystickRight;
    case Qt::Key_7:
    case Qt::Key_Home: return joystickUp | joystickLeft;
    case Qt::Key_9:
    case Qt::Key_PageUp: return joystickUp | joystickRight;
    case Qt::Key_1:
    case Qt::Key_End: return joystickDown | joystickLeft;
    case Qt::Key_3:
    case Qt::Key_PageDown: return joystickDown | joystickRight;
    case Qt::Key_0:
    case Qt::Key_Insert:
    case Qt::Key_5:
    case Qt::Key_Clear: return joystickFire;
    default: return 0;
    }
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
    if (joystickType == joystickNone) return false;
    const int key = event.key();
    const uint8_t directions = event.modifiers().testFlag(Qt::KeypadModifier)
                                   ? KeypadDirections(key)
                               : cursorKeysDriveJoystick ? CursorKeyDirections(key)
                                                         : 0;
    if (directions == 0) return false;
    // One entry per physical key: the keypad's 8 and the cursor block's up are not the same.
    const int physical = key | (event.modifiers().testFlag(Qt::KeypadModifier) ? 1 << 30 : 0);
    if (down)
        heldKeys[physical] = directions;
    else
        heldKeys.erase(physical);
    ShowHeldKeys();
    return true;
}

void ReleaseJoystickKeys() {
    heldKeys.clear();
    ShowHeldKeys();
}
