#pragma once
// Memory as twelve 16 KB banks seen through five slots; slot 4 mirrors slot 0 for the second
// byte of a word access at 0xFFFF. The ROM banks are read-only wherever they are paged.
#include "machine/screen_marks.h" // MarkScreenWrite, inline: it runs for every screen write
#include "machine/ula_frame.h"    // DrawBeforeScreenWrite, for the exact write cycles
#include "processor/hot_inline.h"
#include "processor/registers.h"

#include <cstdint>

extern uint8_t memBanks[12][16384];
// Banks from here on hold the ROM images; below it, RAM.
inline constexpr uint8_t firstROMBank = 8;
extern uint8_t slotBank[5];
// The RAM bank shown on the screen, 5 or 7; owned by the model and paging code.
extern int32_t screenBank;

HOT_INLINE uint8_t ReadByte(uint32_t address) {
    return memBanks[slotBank[address >> 14]][address & 0x3FFF];
}

HOT_INLINE void WriteByte(uint32_t address, uint8_t value) {
    uint32_t slot = address >> 14;
    if (slot == 0 || slot == 4) [[unlikely]] {
        // RAM here only in the +2A/+3 all-RAM maps, which never put a screen bank here.
        if (slotBank[slot] < firstROMBank) memBanks[slotBank[slot]][address & 0x3FFF] = value;
        return;
    }
    memBanks[slotBank[slot]][address & 0x3FFF] = value;
    // The shown bank sits at 0x4000 or 0xC000 in every map.
    if (address < 0x5B00) {
        if (slotBank[1] == screenBank) MarkScreenWrite(address);
    } else if (address >= 0xC000 && address <= 0xDAFF && slotBank[3] == screenBank) {
        MarkScreenWrite(address & 0x7FFF);
    }
}

// The exact processor's write cycles: what the ULA has read this frame of a screen byte is
// drawn before the byte changes.
HOT_INLINE void WriteByteSeenByULA(uint32_t address, uint8_t value) {
    if (address >= 0x4000 && address < 0x5B00) {
        if (slotBank[1] == screenBank) DrawBeforeScreenWrite(address - 0x4000, FrameTstate());
    } else if (address >= 0xC000 && address <= 0xDAFF && slotBank[3] == screenBank) {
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
HOT_INLINE uint8_t FetchByte() {
    uint8_t value = ReadByte(cpuPC);
    cpuPC = uint16_t(cpuPC + 1);
    return value;
}
HOT_INLINE uint16_t FetchWord() {
    uint16_t value = ReadWord(cpuPC);
    cpuPC = uint16_t(cpuPC + 2);
    return value;
}
HOT_INLINE void PushWord(uint16_t value) {
    cpuSP = uint16_t(cpuSP - 2);
    WriteWord(cpuSP, value);
}
HOT_INLINE uint16_t PopWord() {
    uint16_t value = ReadWord(cpuSP);
    cpuSP = uint16_t(cpuSP + 2);
    return value;
}
HOT_INLINE void PushPC() {
    PushWord(cpuPC);
}
HOT_INLINE void PopPC() {
    cpuPC = PopWord();
}
// Fetches the displacement d and returns cpuIndex + d.
HOT_INLINE uint16_t IndexedAddress() {
    return uint16_t(cpuIndex + int8_t(FetchByte()));
}
