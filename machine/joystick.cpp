#include "machine/joystick.h"

#include <cstddef>

Joystick joystick;

namespace {
struct KeyPlace {
    int line; // keyboard.rows index: A8 .. A15
    uint8_t bit;
};
// For each joystick that presses keys, the key of each direction in the order right, left,
// down, up, fire (the Kempston bits 0..4). Row 3 holds 1..5 on bits 0..4, row 4 holds 0, 9,
// 8, 7, 6 on bits 0..4.
constexpr KeyPlace sinclair1Keys[5] = {{4, 8}, {4, 16}, {4, 4}, {4, 2}, {4, 1}};
constexpr KeyPlace sinclair2Keys[5] = {{3, 2}, {3, 1}, {3, 4}, {3, 8}, {3, 16}};
constexpr KeyPlace cursorKeys[5] = {{4, 4}, {3, 16}, {4, 16}, {4, 8}, {4, 1}};

const KeyPlace* KeysOf(int32_t type) {
    switch (type) {
    case joystickSinclair1: return sinclair1Keys;
    case joystickSinclair2: return sinclair2Keys;
    case joystickCursor: return cursorKeys;
    default: return nullptr;
    }
}

void ShowDirections() {
    joystick.rows.fill(255);
    const KeyPlace* keys = KeysOf(joystick.type);
    if (!keys) return;
    const uint8_t directions = JoystickDirections();
    for (int i = 0; i < 5; ++i)
        if (directions & (1 << i)) joystick.rows[size_t(keys[i].line)] &= uint8_t(~keys[i].bit);
}
} // namespace

void SelectJoystick(int32_t type) {
    joystick.type = type >= joystickNone && type <= lastJoystickType ? type : joystickNone;
    ShowDirections();
}

void SetJoystickInput(int input, uint8_t directions) {
    if (input < 0 || input >= joystickInputs) return;
    joystick.inputs[size_t(input)] = directions & 0x1F;
    ShowDirections();
}

void ReleaseJoystick() {
    joystick.inputs.fill(0);
    ShowDirections();
}

uint8_t JoystickDirections() {
    uint8_t directions = 0;
    for (uint8_t input : joystick.inputs)
        directions |= input;
    return directions;
}

uint8_t KempstonByte() {
    return JoystickDirections();
}
