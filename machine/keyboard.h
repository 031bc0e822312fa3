#pragma once
// PC key events as presses and releases of the 40 Spectrum keys.
//
// The key events set keyEventRows, the keys as the PC keyboard holds them now. The machine
// reads keyRows (machine/ports.h), which follows in the same order, at once unless a key has
// not yet had the frames it needs in its last state (machine/keyboard_timing.h).
// Whatever else presses keys goes through ApplyKeyEvent or keyEventRows and ShowKeyEvents.
#include <array>
#include <cstdint>

constexpr uint16_t shiftStateShift = 1, shiftStateCtrl = 2, shiftStateAlt = 4;

extern std::array<uint8_t, 8> keyEventRows; // layout of keyRows; a clear bit is a key held
// Setting PCSymbolsOnShiftedDigits: Shift with a main-block digit types the character the PC's
// layout gives it (Shift+2 is @ on a US layout) instead of CAPS SHIFT with the digit.
extern bool keyPcSymbolsOnShiftedDigits;

void ApplyKeyEvent(bool down, uint16_t keyCode, uint16_t shiftState);
// A key event with the character the PC's layout made of it (0 for none, as on key-up). A key
// code the mapping tables list goes to ApplyKeyEvent; any other key types its character as
// the SYMBOL SHIFT combination that gives it (a digit as the digit), with CAPS SHIFT released
// while it is down. So do Shift and a digit when keyPcSymbolsOnShiftedDigits is set.
void ApplyTypedKeyEvent(bool down, uint16_t keyCode, char32_t character, uint16_t shiftState);
// The Spectrum key that, with SYMBOL SHIFT, types the character; 0 for none.
char SymbolShiftKeyFor(char32_t character);
// Queues the state keyEventRows holds now and shows what may be shown of the queue.
void ShowKeyEvents();
// At once, both for the events and for the machine: start-up and snapshot loads.
void ReleaseAllKeys();
// Every key let go, as when the window loses the keyboard; a press the machine has not had a
// frame to see yet still gets it.
void LiftAllKeys();
// Once per frame, before the frame's events: the machine has seen every key's state for one
// more frame, so changes held back may show.
void KeyboardFrameEnd();
