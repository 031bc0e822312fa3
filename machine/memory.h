#pragma once
// Memory as twelve 16 KB banks seen through five slots; slot 4 mirrors slot 0 for the second
// byte of a word access at 0xFFFF. The ROM banks are read-only wherever they are paged.
#include "machine/screen_marks.h" // MarkScreenWrite, inline: it runs for every screen write
#include "machine/ula_frame.h"    // DrawBeforeScreenWrite, for the exact write cycles
#include "processor/hot_inline.h"

#include <cstdint>

// Banks from here on hold the ROM images; below it, RAM.
inline constexpr uint8_t firstROMBank = 8;

// The banks: 0..7 RAM, 8..11 ROM 0..3. Apart from the paging registers, so that a store into
// a bank is never taken for one that could change them.
struct Memory {
    uint8_t banks[12][16384] = {};

    bool operator==(const Memory&) const = default;
};
extern Memory memory;

// Which banks the processor sees, and the registers that choose them (machine/paging.h).
struct Paging {
    // The banks seen at 0x0000, 0x4000, 0x8000, 0xC000, and slot 0's again for 0x10000.
    uint8_t slotBank[5] = {8, 5, 1, 2, 8};
    // The RAM bank shown on the screen, 5 or 7; owned by the model and paging code.
    int32_t screenBank = 5;
    // Port 0x7FFD paging is unlocked; false on the 48K model. While it is false, writes to the
    // paging ports are ignored.
    bool enabled = false;
    // The last value written to 0x7FFD.
    int32_t last7FFD = 0;
    // The last value written to 0x1FFD: bit 0 the all-RAM maps, bits 1..2 which one, or bit 2
    // the high bit of the ROM number beside bit 4 of 0x7FFD; bit 3 the disk motor, bit 4 the
    // printer strobe. 0 after every model selection.
    int32_t last1FFD = 0;

    bool operator==(const Paging&) const = default;
};
extern Paging paging;

HOT_INLINE uint8_t ReadByte(uint32_t address) {
    return memory.banks[paging.slotBank[address >> 14]][address & 0x3FFF];
}

HOT_INLINE void WriteByte(uint32_t address, uint8_t value) {
    uint32_t slot = address >> 14;
    if (slot == 0 || slot == 4) [[unlikely]] {
        // RAM here only in the +2A/+3 all-RAM maps, which never put a screen bank here.
        if (paging.slotBank[slot] < firstROMBank)
            memory.banks[paging.slotBank[slot]][address & 0x3FFF] = value;
        return;
    }
    memory.banks[paging.slotBank[slot]][address & 0x3FFF] = value;
    // The shown bank sits at 0x4000 or 0xC000 in every map.
    if (address < 0x5B00) {
        if (paging.slotBank[1] == paging.screenBank) MarkScreenWrite(address);
    } else if (address >= 0xC000 && address <= 0xDAFF && paging.slotBank[3] == paging.screenBank) {
        MarkScreenWrite(address & 0x7FFF);
    }
}

// The exact processor's write cycles: what the ULA has read this frame of a screen byte is
// drawn before the byte changes.
HOT_INLINE void WriteByteSeenByULA(uint32_t address, uint8_t value) {
    if (address >= 0x4000 && address < 0x5B00) {
        if (paging.slotBank[1] == paging.screenBank)
            DrawBeforeScreenWrite(address - 0x4000, FrameTstate());
    } else if (address >= 0xC000 && address <= 0xDAFF && paging.slotBank[3] == paging.screenBank) {
        DrawBeforeScreenWrite(address - 0xC000, FrameTstate());
    }
    WriteByte(address, value);
}

HOT_INLINE uint16_t ReadWord(uint32_t address) {
    return uint16_t(ReadByte(address) | ReadByte(address + 1) << 8);
}
HOT_INLINE void WriteWord(uint32_t address, uint16_t value) {
    WriteByte(address, uint8_t(value));
    WriteByte(address + 1, uint8_t(value >> 8));
}
