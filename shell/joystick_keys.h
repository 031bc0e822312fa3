#pragma once
// The PC keys that drive the joystick while one is chosen: the numeric keypad (8 2 4 6 and
// the diagonals 7 9 1 3, fire on 0 and 5), and the cursor keys when the setting says so.
// They no longer type while they drive it.
class QKeyEvent;

extern bool cursorKeysDriveJoystick; // setting JoystickCursorKeys

// True when the key belongs to the joystick (the Spectrum does not see it).
bool JoystickKeyEvent(const QKeyEvent& event, bool down);
void ReleaseJoystickKeys();
