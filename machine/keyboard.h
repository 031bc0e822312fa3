#pragma once
// PC key events as presses and releases of the 40 Spectrum keys.
//
// The key events set keyEventRows, the keys as the PC keyboard holds them now. The machine
// reads keyRows (machine/ports.h), which follows at once, except that a key keeps each state it
// takes for at least one whole frame: a press and release that both arrive between two frames
// still reach the program, and a quick second press waits for the frame that shows the key up.
// Whatever else presses keys goes through ApplyKeyEvent or keyEventRows and ShowKeyEvents.
#include <array>
#include <cstdint>

constexpr uint16_t shiftStateShift = 1, shiftStateCtrl = 2, shiftStateAlt = 4;

extern std::array<uint8_t, 8> keyEventRows; // layout of keyRows; a clear bit is a key held

void ApplyKeyEvent(bool down, uint16_t keyCode, uint16_t shiftState);
// A key event with the character the PC's layout made of it (0 for none, as on key-up). A key
// code the mapping tables list goes to ApplyKeyEvent; any other key types its character as
// the SYMBOL SHIFT combination that gives it, with CAPS SHIFT released while it is down.
void ApplyTypedKeyEvent(bool down, uint16_t keyCode, char32_t character, uint16_t shiftState);
// The Spectrum key that, with SYMBOL SHIFT, types the character; 0 for none.
char SymbolShiftKeyFor(char32_t character);
// Brings keyRows up to keyEventRows, but for the keys that already changed in this frame.
void ShowKeyEvents();
// At once, both for the events and for the machine: start-up and snapshot loads.
void ReleaseAllKeys();
// Every key let go, as when the window loses the keyboard; a press the machine has not had a
// frame to see yet still gets it.
void LiftAllKeys();
// Once per frame, before the frame's events: the machine has now seen every key's state for
// a frame, so the changes held back can show.
void KeyboardFrameEnd();
