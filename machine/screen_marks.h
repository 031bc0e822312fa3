#pragma once
// The marks of screen bytes to redraw. Every write into the shown screen sets one, so the
// processor's WriteByte has the bitmap case inline; an attribute marks eight lines.
#include "processor/hot_inline.h"

#include <array>
#include <cstdint>

// Per line: columns 0..31 mark bytes to redraw, column 32 marks the line itself.
constexpr int screenLineMark = 32;

// The screen as the simplified display draws it: the marks of the bytes to redraw (which the
// exact frame reads too), the decoded picture and the flash phase.
struct Screen {
    std::array<std::array<bool, 33>, 192> dirty = {};
    bool changed = false;
    std::array<uint8_t, 256 * 192> pixelBuffer = {}; // palette indices, top line first
    bool flashInverted = false;

    bool operator==(const Screen&) const = default;
};
extern Screen screen;

// The line of each bitmap address 0x4000..0x57FF, by address bits 5..12.
inline constexpr std::array<uint8_t, 256> screenBitmapLines = [] {
    std::array<uint8_t, 256> lines{};
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t address = 0x4000 + (index << 5);
        lines[index] =
            uint8_t(((address >> 8) & 7) | ((address >> 5) & 0xC0) | ((address >> 2) & 0x38));
    }
    return lines;
}();

// Marks the eight lines of the cell of an attribute address 0x5800..0x5AFF.
void MarkAttributeWrite(uint32_t address);

// Marks the cell of a written screen byte, 0x4000..0x5AFF.
HOT_INLINE void MarkScreenWrite(uint32_t address) {
    if (address >= 0x5800) {
        MarkAttributeWrite(address);
        return;
    }
    int line = screenBitmapLines[(address >> 5) & 0xFF];
    screen.dirty[line][address & 0x1F] = true;
    screen.dirty[line][screenLineMark] = true;
    screen.changed = true;
}
