#pragma once
// PC key events as presses and releases of the 40 Spectrum keys in keyRows.
#include <cstdint>

constexpr uint16_t shiftStateShift = 1, shiftStateCtrl = 2, shiftStateAlt = 4;

void ApplyKeyEvent(bool down, uint16_t keyCode, uint16_t shiftState);
void ReleaseAllKeys();
