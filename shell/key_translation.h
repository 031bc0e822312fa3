#pragma once
// Qt key events as the virtual-key codes and shift state that the keyboard matrix takes.
#include <QKeyEvent>

#include <cstdint>

// Windows virtual-key code of the physical key, or 0 for a key without one. When
// nativeCodesAreXkb is true the event's native scan code is an X11/xkb keycode (xcb and
// Wayland) and decides the key; otherwise the Qt key and the keypad modifier do.
uint16_t VirtualKeyFromEvent(const QKeyEvent& event, bool nativeCodesAreXkb);
// 1 Shift, 2 Ctrl, 4 Alt, as held after this event: a modifier key's own press carries
// its bit and its release does not.
uint16_t ShiftStateFromEvent(const QKeyEvent& event, uint16_t virtualKey);
// Whether the running platform plugin delivers xkb keycodes as native scan codes.
bool PlatformGivesXkbKeycodes();
