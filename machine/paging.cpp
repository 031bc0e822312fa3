#include "machine/paging.h"

#include "machine/display.h"
#include "machine/hardware.h"
#include "machine/memory.h"
#include "machine/ula_frame.h"

#include <array>
#include <cstddef>

namespace {
// 0x1FFD bits 1..2 with bit 0 set.
constexpr std::array<Plus3Map, 4> allRAMMaps = {{
    {{0, 1, 2, 3}},
    {{4, 5, 6, 7}},
    {{4, 5, 6, 3}},
    {{4, 7, 6, 3}},
}};

void ShowScreenBank(bool second) {
    // The ULA reads the other screen from this T-state on.
    if (hardware.exact && second != (paging.screenBank == 7)) DrawFrameUpTo(FrameTstate());
    if (second && paging.screenBank == 5) {
        paging.screenBank = 7;
        MarkAllDirty();
    } else if (!second && paging.screenBank == 7) {
        paging.screenBank = 5;
        MarkAllDirty();
    }
}

void MapSlots(const uint8_t (&slots)[4]) {
    for (int slot = 0; slot < 4; ++slot)
        paging.slotBank[slot] = slots[slot];
    paging.slotBank[4] = paging.slotBank[0];
}
} // namespace

Plus3Map Plus3MapFor(int32_t value7FFD, int32_t value1FFD) {
    if (value1FFD & 1) return allRAMMaps[std::size_t((value1FFD >> 1) & 3)];
    const int32_t rom = (value1FFD >> 1 & 2) | (value7FFD >> 4 & 1);
    return {{uint8_t(firstROMBank + rom), 5, 2, uint8_t(value7FFD & 7)}};
}

void WritePagingPort(uint8_t value) {
    ShowScreenBank(value & 0x08);
    if (hardware.exact && Plus3Model()) {
        MapSlots(Plus3MapFor(value, paging.last1FFD).slots);
    } else {
        // 0x4000 and 0x8000 hold banks 5 and 2 here; an all-RAM map left over from exact mode
        // ends with this write.
        MapSlots({uint8_t((value & 0x10) ? 9 : 8), 5, 2, uint8_t(value & 7)});
    }
    if (value & 0x20) paging.enabled = false;
    paging.last7FFD = value;
}

void WritePlus3PagingPort(uint8_t value) {
    paging.last1FFD = value;
    MapSlots(Plus3MapFor(paging.last7FFD, value).slots);
}
