#pragma once
// Joysticks: the Kempston interface on port 0x1F, and the joysticks that press keys (Sinclair
// 1 and 2 of Interface 2 and the 128's sockets, and the cursor joystick). Inputs (PC keys, a
// game controller) each give their own directions; the joystick holds them all.
#include <array>
#include <cstdint>

enum JoystickType : int32_t {
    joystickNone = 0,
    joystickKempston = 1,
    joystickSinclair1 = 2, // keys 6 7 8 9 0: left, right, down, up, fire
    joystickSinclair2 = 3, // keys 1 2 3 4 5: left, right, down, up, fire
    joystickCursor = 4,    // keys 5 8 6 7 0: left, right, down, up, fire
};
inline constexpr int32_t lastJoystickType = joystickCursor;

// Directions and fire in the Kempston interface's bits.
inline constexpr uint8_t joystickRight = 1, joystickLeft = 2, joystickDown = 4, joystickUp = 8,
                         joystickFire = 16;

enum JoystickInput : int { joystickFromKeys = 0, joystickFromController = 1 };
inline constexpr int joystickInputs = 2;

struct Joystick {
    int32_t type = joystickNone;
    // The keys the key-pressing joysticks hold, in keyboard.rows' layout (a clear bit is a key
    // held); all set for the Kempston joystick and for none.
    std::array<uint8_t, 8> rows = {255, 255, 255, 255, 255, 255, 255, 255};
    // The directions each input holds.
    std::array<uint8_t, joystickInputs> inputs = {};

    bool operator==(const Joystick&) const = default;
};
extern Joystick joystick;

void SelectJoystick(int32_t type);
void SetJoystickInput(int input, uint8_t directions);
// Every input let go, as when the window loses the keyboard.
void ReleaseJoystick();
uint8_t JoystickDirections();
// The Kempston interface's byte: the directions held, the top three bits clear.
uint8_t KempstonByte();
