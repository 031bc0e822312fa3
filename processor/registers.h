#pragma once
// The one Z80's registers. F exists only as eight booleans; R is split into a free-running
// refresh counter and the bit 7 last loaded.
#include "processor/hot_inline.h"

#include <array>
#include <cstdint>

extern uint8_t cpuA, cpuB, cpuC;
extern uint16_t cpuDE, cpuHL, cpuSP, cpuPC, cpuIX, cpuIY;
// Working copy of IX or IY while one DD- or FD-prefixed instruction runs.
extern uint16_t cpuIndex;
extern uint8_t cpuI;
extern uint32_t cpuRLow; // wraps at its own width; only bits 0..6 are observed
extern uint8_t cpuRHigh; // only bit 7 is observed
extern uint16_t cpuAltAF, cpuAltBC, cpuAltDE, cpuAltHL;
extern bool cpuIFF1, cpuIFF2;
// A snapshot can store any byte here; only 0, 1 and 2 take interrupts.
extern uint8_t cpuIM;
extern bool flagS, flagZ, flag5, flagH, flag3, flagPV, flagN, flagC;

// Kept in exact-hardware mode only, where the real chip shows them.
// WZ, the internal address latch known as MEMPTR: bits 13 and 11 show in BIT n,(HL).
extern uint16_t cpuWZ;
// Q: F as the last instruction left it if that instruction wrote the flags, else 0. SCF and
// CCF take bits 5 and 3 from (Q XOR F) OR A. Kept as cpuQIsF, set when the last instruction
// wrote F (which then still holds Q), and otherwise the byte cpuQ (0 after an instruction), so
// that no instruction has to assemble F for it; GetQ() gives the value.
extern uint8_t cpuQ;
extern bool cpuQIsF;
// Whether the instruction now running writes F (set by the executors as they dispatch).
extern bool cpuFlagsWritten;
// The last instruction was EI: no interrupt is accepted at this boundary.
extern bool cpuAfterEI;
// The last instruction was HALT, which leaves PC on itself to be fetched again; an accepted
// interrupt moves PC past it before pushing.
extern bool cpuHalted;
// Clears Q, the EI hold and the HALT state: for a new register set (a snapshot, a reset) and a
// change of timing mode, after which none of them describes the instruction before.
void ForgetInstructionHistory();

// True for byte values with an even number of 1 bits.
extern std::array<bool, 256> parityTable;
void BuildParityTable();

HOT_INLINE uint8_t GetFlagsByte() {
    return (flagS ? 0x80 : 0) | (flagZ ? 0x40 : 0) | (flag5 ? 0x20 : 0) | (flagH ? 0x10 : 0) |
           (flag3 ? 0x08 : 0) | (flagPV ? 0x04 : 0) | (flagN ? 0x02 : 0) | (flagC ? 0x01 : 0);
}
HOT_INLINE uint8_t GetQ() {
    return cpuQIsF ? GetFlagsByte() : cpuQ;
}
HOT_INLINE void SetFlagsByte(uint8_t f) {
    flagS = f & 0x80;
    flagZ = f & 0x40;
    flag5 = f & 0x20;
    flagH = f & 0x10;
    flag3 = f & 0x08;
    flagPV = f & 0x04;
    flagN = f & 0x02;
    flagC = f & 0x01;
}
HOT_INLINE uint16_t GetAF() {
    return uint16_t(cpuA << 8 | GetFlagsByte());
}
HOT_INLINE void SetAF(uint16_t value) {
    cpuA = uint8_t(value >> 8);
    SetFlagsByte(uint8_t(value));
}
HOT_INLINE uint16_t GetBC() {
    return uint16_t(cpuB << 8 | cpuC);
}
HOT_INLINE void SetBC(uint16_t value) {
    cpuB = uint8_t(value >> 8);
    cpuC = uint8_t(value);
}
HOT_INLINE uint8_t GetD() {
    return uint8_t(cpuDE >> 8);
}
HOT_INLINE uint8_t GetE() {
    return uint8_t(cpuDE);
}
HOT_INLINE void SetD(uint8_t v) {
    cpuDE = uint16_t(v << 8 | (cpuDE & 0xFF));
}
HOT_INLINE void SetE(uint8_t v) {
    cpuDE = uint16_t((cpuDE & 0xFF00) | v);
}
HOT_INLINE uint8_t GetH() {
    return uint8_t(cpuHL >> 8);
}
HOT_INLINE uint8_t GetL() {
    return uint8_t(cpuHL);
}
HOT_INLINE void SetH(uint8_t v) {
    cpuHL = uint16_t(v << 8 | (cpuHL & 0xFF));
}
HOT_INLINE void SetL(uint8_t v) {
    cpuHL = uint16_t((cpuHL & 0xFF00) | v);
}
HOT_INLINE uint8_t GetIndexHigh() {
    return uint8_t(cpuIndex >> 8);
}
HOT_INLINE uint8_t GetIndexLow() {
    return uint8_t(cpuIndex);
}
HOT_INLINE void SetIndexHigh(uint8_t v) {
    cpuIndex = uint16_t(v << 8 | (cpuIndex & 0xFF));
}
HOT_INLINE void SetIndexLow(uint8_t v) {
    cpuIndex = uint16_t((cpuIndex & 0xFF00) | v);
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
    return uint8_t((cpuRHigh & 0x80) | (cpuRLow & 0x7F));
}

void ExchangeAF();
void ExchangeBCDEHL();
