#pragma once
// Typing while frames run unpaced: a key held for a moment of real time would last thousands of
// frames, and the ROM would repeat it dozens of times. There each press lasts a few frames (the
// ROM and games read the keyboard once a frame) and then reads as let go, until the PC key
// goes down again.
#include <cstdint>

inline constexpr uint8_t unpacedPressFrames = 5;

// Once per frame, before KeyboardFrameEnd. Paced frames leave the keys as they are.
void LimitUnpacedKeyPresses(bool unpaced);
