#pragma once
// The one Z80's registers. F exists only as eight booleans; R is split into a free-running
// refresh counter and the bit 7 last loaded.
#include "processor/hot_inline.h"

#include <array>
#include <cstdint>

// The processor's whole state between two instructions.
struct Z80 {
    uint8_t a = 0, b = 0, c = 0;
    uint16_t de = 0, hl = 0, sp = 0, pc = 0, ix = 0, iy = 0;
    // Working copy of IX or IY while one DD- or FD-prefixed instruction runs.
    uint16_t index = 0;
    uint8_t i = 0;
    uint32_t rLow = 0; // wraps at its own width; only bits 0..6 are observed
    uint8_t rHigh = 0; // only bit 7 is observed
    uint16_t altAF = 0, altBC = 0, altDE = 0, altHL = 0;
    bool iff1 = false, iff2 = false;
    // A snapshot can store any byte here; only 0, 1 and 2 take interrupts.
    uint8_t im = 0;
    bool flagS = false, flagZ = false, flag5 = false, flagH = false, flag3 = false, flagPV = false,
         flagN = false, flagC = false;

    // Kept in exact-hardware mode only, where the real chip shows them.
    // WZ, the internal address latch known as MEMPTR: bits 13 and 11 show in BIT n,(HL).
    uint16_t wz = 0;
    // Q: F as the last instruction left it if that instruction wrote the flags, else 0. SCF
    // and CCF take bits 5 and 3 from (Q XOR F) OR A. Kept as qIsF, set when the last
    // instruction wrote F (which then still holds Q), and otherwise the byte q (0 after an
    // instruction), so that no instruction has to assemble F for it; GetQ() gives the value.
    uint8_t q = 0;
    bool qIsF = false;
    // Whether the instruction now running writes F (set by the executors as they dispatch).
    bool flagsWritten = false;
    // The last instruction was EI: no interrupt is accepted at this boundary.
    bool afterEI = false;
    // The last instruction was HALT, which leaves PC on itself to be fetched again; an
    // accepted interrupt moves PC past it before pushing.
    bool halted = false;

    bool operator==(const Z80&) const = default;
};
// The running processor.
extern Z80 cpu;

// Clears Q, the EI hold and the HALT state: for a new register set (a snapshot, a reset) and a
// change of timing mode, after which none of them describes the instruction before.
void ForgetInstructionHistory();

// True for byte values with an even number of 1 bits.
extern std::array<bool, 256> parityTable;
void BuildParityTable();

HOT_INLINE uint8_t GetFlagsByte() {
    return (cpu.flagS ? 0x80 : 0) | (cpu.flagZ ? 0x40 : 0) | (cpu.flag5 ? 0x20 : 0) |
           (cpu.flagH ? 0x10 : 0) | (cpu.flag3 ? 0x08 : 0) | (cpu.flagPV ? 0x04 : 0) |
           (cpu.flagN ? 0x02 : 0) | (cpu.flagC ? 0x01 : 0);
}
HOT_INLINE uint8_t GetQ() {
    return cpu.qIsF ? GetFlagsByte() : cpu.q;
}
HOT_INLINE void SetFlagsByte(uint8_t f) {
    cpu.flagS = f & 0x80;
    cpu.flagZ = f & 0x40;
    cpu.flag5 = f & 0x20;
    cpu.flagH = f & 0x10;
    cpu.flag3 = f & 0x08;
    cpu.flagPV = f & 0x04;
    cpu.flagN = f & 0x02;
    cpu.flagC = f & 0x01;
}
HOT_INLINE uint16_t GetAF() {
    return uint16_t(cpu.a << 8 | GetFlagsByte());
}
HOT_INLINE void SetAF(uint16_t value) {
    cpu.a = uint8_t(value >> 8);
    SetFlagsByte(uint8_t(value));
}
HOT_INLINE uint16_t GetBC() {
    return uint16_t(cpu.b << 8 | cpu.c);
}
HOT_INLINE void SetBC(uint16_t value) {
    cpu.b = uint8_t(value >> 8);
    cpu.c = uint8_t(value);
}
HOT_INLINE uint8_t GetD() {
    return uint8_t(cpu.de >> 8);
}
HOT_INLINE uint8_t GetE() {
    return uint8_t(cpu.de);
}
HOT_INLINE void SetD(uint8_t v) {
    cpu.de = uint16_t(v << 8 | (cpu.de & 0xFF));
}
HOT_INLINE void SetE(uint8_t v) {
    cpu.de = uint16_t((cpu.de & 0xFF00) | v);
}
HOT_INLINE uint8_t GetH() {
    return uint8_t(cpu.hl >> 8);
}
HOT_INLINE uint8_t GetL() {
    return uint8_t(cpu.hl);
}
HOT_INLINE void SetH(uint8_t v) {
    cpu.hl = uint16_t(v << 8 | (cpu.hl & 0xFF));
}
HOT_INLINE void SetL(uint8_t v) {
    cpu.hl = uint16_t((cpu.hl & 0xFF00) | v);
}
HOT_INLINE uint8_t GetIndexHigh() {
    return uint8_t(cpu.index >> 8);
}
HOT_INLINE uint8_t GetIndexLow() {
    return uint8_t(cpu.index);
}
HOT_INLINE void SetIndexHigh(uint8_t v) {
    cpu.index = uint16_t(v << 8 | (cpu.index & 0xFF));
}
HOT_INLINE void SetIndexLow(uint8_t v) {
    cpu.index = uint16_t((cpu.index & 0xFF00) | v);
}
HOT_INLINE uint16_t IncWord(uint16_t v) {
    return uint16_t(v + 1);
}
HOT_INLINE uint16_t DecWord(uint16_t v) {
    return uint16_t(v - 1);
}
HOT_INLINE uint8_t DecByte(uint8_t v) {
    return uint8_t(v - 1);
}
// R as the processor shows it.
HOT_INLINE uint8_t GetR() {
    return uint8_t((cpu.rHigh & 0x80) | (cpu.rLow & 0x7F));
}

void ExchangeAF();
void ExchangeBCDEHL();
