#pragma once
// IN and OUT: keyboard half-rows, border and beeper, 128K paging, the AY ports.
#include <array>
#include <cstdint>

extern std::array<uint8_t, 8> keyRows; // index 0..7 for A8..A15; a clear bit is a pressed key
extern int32_t beeperLevel;            // 0 or 31; in exact-hardware mode EAR and MIC mixed
// The level before the last change and the machine T-state of that change, kept in
// exact-hardware mode so that a sample due before it takes the old level.
extern int32_t beeperLevelBefore;
extern int64_t beeperChangeTstate;
extern int32_t ulaOutput;  // the last byte written to the ULA's port
extern int32_t aySelected; // 0..15

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
