#pragma once
// A loader of a game's own for blocks at the ROM's speed, as many games carry: it never calls
// the ROM, it polls the EAR bit of port 0xFE in a loop and times each pulse by its polls (38
// T-states each). It waits for 256 pilot pulses in a row, then a short sync pulse, and reads
// each bit from the length of its second pulse. It stores every byte of the block, flag and
// parity too, from the destination on, then makes the border green and waits in a loop.
#include <cstdint>
#include <vector>

inline constexpr uint16_t romSpeedLoaderStart = 0x8000, romSpeedLoaderDone = 0x8042;

inline std::vector<uint8_t> RomSpeedLoader(uint16_t destination, uint16_t length) {
    const uint8_t ixLow = uint8_t(destination), ixHigh = uint8_t(destination >> 8);
    const uint8_t deLow = uint8_t(length), deHigh = uint8_t(length >> 8);
    return {
        0xF3,                        // 8000 di
        0xDD, 0x21,  ixLow,  ixHigh, // 8001 ld ix,destination
        0x11, deLow, deHigh,         // 8005 ld de,length
        0xDB, 0xFE,                  // 8008 in a,(0xFE)
        0xE6, 0x40,                  // 800A and 0x40
        0x6F,                        // 800C ld l,a           the level now
        0x06, 0x00,                  // 800D pilot: ld b,0
        0xCD, 0x44,  0x80,           // 800F call edge
        0x79,                        // 8012 ld a,c
        0xFE, 45,                    // 8013 cp 45            a pilot pulse is some 55 polls
        0x38, 0xF6,                  // 8015 jr c,pilot
        0x10, 0xF6,                  // 8017 djnz 800F
        0xCD, 0x44,  0x80,           // 8019 sync: call edge
        0x79,                        // 801C ld a,c
        0xFE, 30,                    // 801D cp 30            the first sync pulse some 16
        0x30, 0xF8,                  // 801F jr nc,sync
        0xCD, 0x44,  0x80,           // 8021 call edge        the second sync pulse
        0x06, 0x08,                  // 8024 byte: ld b,8
        0xCD, 0x44,  0x80,           // 8026 bit: call edge   the bit's first pulse
        0xCD, 0x44,  0x80,           // 8029 call edge        its second, timed in C
        0x79,                        // 802C ld a,c
        0xFE, 33,                    // 802D cp 33            a zero some 21, a one some 43
        0x3F,                        // 802F ccf
        0xCB, 0x14,                  // 8030 rl h
        0x10, 0xF2,                  // 8032 djnz bit
        0xDD, 0x74,  0x00,           // 8034 ld (ix+0),h
        0xDD, 0x23,                  // 8037 inc ix
        0x1B,                        // 8039 dec de
        0x7A,                        // 803A ld a,d
        0xB3,                        // 803B or e
        0x20, 0xE6,                  // 803C jr nz,byte
        0x3E, 0x04,                  // 803E ld a,4
        0xD3, 0xFE,                  // 8040 out (0xFE),a     green border: loaded
        0x18, 0xFE,                  // 8042 jr $
        0x0E, 0x00,                  // 8044 edge: ld c,0
        0x0C,                        // 8046 inc c
        0xDB, 0xFE,                  // 8047 in a,(0xFE)
        0xE6, 0x40,                  // 8049 and 0x40
        0xBD,                        // 804B cp l
        0x28, 0xF8,                  // 804C jr z,8046
        0x6F,                        // 804E ld l,a
        0xC9,                        // 804F ret
    };
}
