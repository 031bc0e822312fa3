#pragma once
// The 128K models' paging registers: 0x7FFD on all of them, and on the +2A/+3 (exact-hardware
// mode) 0x1FFD with the ROM high bit and the four all-RAM maps.
#include <cstdint>

// A write to 0x7FFD with paging unlocked: the RAM bank at 0xC000, the shown screen, the ROM and
// the lock. On the +2A/+3 in exact-hardware mode the map follows 0x1FFD too.
void WritePagingPort(uint8_t value);
// A write to 0x1FFD (+2A/+3, exact-hardware mode) with paging unlocked.
void WritePlus3PagingPort(uint8_t value);
// The 0x0000..0xFFFF map the +2A/+3 registers select, for 0x7FFD and 0x1FFD values.
struct Plus3Map {
    uint8_t slots[4];
};
Plus3Map Plus3MapFor(int32_t value7FFD, int32_t value1FFD);
