#pragma once
// Arithmetic, logic, rotate and bit helpers with their flag rules, bits 5 and 3 included.
// Inline so that every executor compiles them into its own switch.
#include "machine/ports.h"
#include "processor/bus.h"
#include "processor/hot_inline.h"
#include "processor/memory.h"
#include "processor/registers.h"

#include <cstdint>

// S, Z, 5 and 3 from an 8-bit result.
HOT_INLINE void SetFlagsSZ53(uint8_t r) {
    flagS = r & 0x80;
    flagZ = r == 0;
    flag5 = r & 0x20;
    flag3 = r & 0x08;
}

// The common outcome of the logic, rotate, shift and port-read helpers.
HOT_INLINE void SetFlagsLogic(uint8_t r, bool halfCarry) {
    SetFlagsSZ53(r);
    flagH = halfCarry;
    flagPV = parityTable[r];
    flagN = false;
}

HOT_INLINE void AddToA(uint8_t n, unsigned carry) {
    unsigned a = cpuA;
    unsigned sum = a + n + carry;
    uint8_t r = uint8_t(sum);
    SetFlagsSZ53(r);
    flagH = (a & 0x0F) + (n & 0x0F) + carry > 0x0F;
    flagPV = ((a ^ n) & 0x80) == 0 && ((a ^ r) & 0x80) != 0;
    flagN = false;
    flagC = sum > 0xFF;
    cpuA = r;
}

// Sets every flag of a - n - carry and returns the result; 5 and 3 are left to the caller.
HOT_INLINE uint8_t SubtractFromA(uint8_t n, unsigned carry) {
    int a = cpuA;
    int difference = a - n - int(carry);
    uint8_t r = uint8_t(difference);
    flagS = r & 0x80;
    flagZ = r == 0;
    flagH = (a & 0x0F) - (n & 0x0F) - int(carry) < 0;
    flagPV = ((a ^ n) & 0x80) != 0 && ((a ^ r) & 0x80) != 0;
    flagN = true;
    flagC = difference < 0;
    return r;
}

HOT_INLINE void OpAdd(uint8_t n) {
    AddToA(n, 0);
}
HOT_INLINE void OpAdc(uint8_t n) {
    AddToA(n, flagC ? 1 : 0);
}

HOT_INLINE void OpSub(uint8_t n) {
    uint8_t r = SubtractFromA(n, 0);
    flag5 = r & 0x20;
    flag3 = r & 0x08;
    cpuA = r;
}

HOT_INLINE void OpSbc(uint8_t n) {
    uint8_t r = SubtractFromA(n, flagC ? 1 : 0);
    flag5 = r & 0x20;
    flag3 = r & 0x08;
    cpuA = r;
}

// Bits 5 and 3 come from the operand, not from the difference.
HOT_INLINE void OpCp(uint8_t n) {
    SubtractFromA(n, 0);
    flag5 = n & 0x20;
    flag3 = n & 0x08;
}

HOT_INLINE void OpAnd(uint8_t n) {
    cpuA &= n;
    SetFlagsLogic(cpuA, true);
    flagC = false;
}
HOT_INLINE void OpXor(uint8_t n) {
    cpuA ^= n;
    SetFlagsLogic(cpuA, false);
    flagC = false;
}
HOT_INLINE void OpOr(uint8_t n) {
    cpuA |= n;
    SetFlagsLogic(cpuA, false);
    flagC = false;
}

HOT_INLINE uint8_t OpInc(uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    SetFlagsSZ53(r);
    flagH = (v & 0x0F) == 0x0F;
    flagPV = v == 0x7F;
    flagN = false;
    return r;
}

HOT_INLINE uint8_t OpDec(uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    SetFlagsSZ53(r);
    flagH = (v & 0x0F) == 0;
    flagPV = v == 0x80;
    flagN = true;
    return r;
}

HOT_INLINE uint16_t OpAdd16(uint16_t x, uint16_t y) {
    unsigned sum = unsigned(x) + y;
    uint16_t r = uint16_t(sum);
    flag5 = r & 0x2000;
    flagH = (x & 0x0FFF) + (y & 0x0FFF) > 0x0FFF;
    flag3 = r & 0x0800;
    flagN = false;
    flagC = sum > 0xFFFF;
    return r;
}

HOT_INLINE uint16_t OpAdc16(uint16_t x, uint16_t y) {
    unsigned carry = flagC ? 1 : 0;
    unsigned sum = unsigned(x) + y + carry;
    uint16_t r = uint16_t(sum);
    flagS = r & 0x8000;
    flagZ = r == 0;
    flag5 = r & 0x2000;
    flagH = (x & 0x0FFF) + (y & 0x0FFF) + carry > 0x0FFF;
    flag3 = r & 0x0800;
    flagPV = ((x ^ y) & 0x8000) == 0 && ((x ^ r) & 0x8000) != 0;
    flagN = false;
    flagC = sum > 0xFFFF;
    return r;
}

HOT_INLINE uint16_t OpSbc16(uint16_t x, uint16_t y) {
    int carry = flagC ? 1 : 0;
    int difference = int(x) - y - carry;
    uint16_t r = uint16_t(difference);
    flagS = r & 0x8000;
    flagZ = r == 0;
    flag5 = r & 0x2000;
    flagH = (x & 0x0FFF) - (y & 0x0FFF) - carry < 0;
    flag3 = r & 0x0800;
    flagPV = ((x ^ y) & 0x8000) != 0 && ((x ^ r) & 0x8000) != 0;
    flagN = true;
    flagC = difference < 0;
    return r;
}

// The correction goes through OpAdd or OpSub, which set N back to the value that chose them.
HOT_INLINE void OpDaa() {
    uint8_t a = cpuA;
    bool high = (a & 0x0F) > 9;
    uint8_t correction = 0;
    if (flagH || high) correction = 6;
    if (flagC || a > 0x9F || (a > 0x8F && high)) correction |= 0x60;
    bool newC = flagC || a > 0x99;
    if (flagN)
        OpSub(correction);
    else
        OpAdd(correction);
    flagC = newC;
    flagPV = parityTable[cpuA];
}

HOT_INLINE void OpCpl() {
    cpuA = uint8_t(~cpuA);
    flag5 = cpuA & 0x20;
    flagH = true;
    flag3 = cpuA & 0x08;
    flagN = true;
}

HOT_INLINE void OpNeg() {
    uint8_t a = cpuA;
    cpuA = 0;
    OpSub(a);
}

// Simplified: bits 5 and 3 from A. Exact: from (Q XOR F) OR A, so they keep what F had where
// the instruction before did not write the flags.
template <bool Exact> HOT_INLINE void SetFlags53OfCarryOperation() {
    if constexpr (Exact) {
        // Q XOR F is 0 where Q is F.
        const uint8_t source = cpuQIsF ? cpuA : uint8_t((cpuQ ^ GetFlagsByte()) | cpuA);
        flag5 = source & 0x20;
        flag3 = source & 0x08;
    } else {
        flag5 = cpuA & 0x20;
        flag3 = cpuA & 0x08;
    }
}

template <bool Exact = false> HOT_INLINE void OpScf() {
    SetFlags53OfCarryOperation<Exact>();
    flagH = false;
    flagN = false;
    flagC = true;
}

template <bool Exact = false> HOT_INLINE void OpCcf() {
    SetFlags53OfCarryOperation<Exact>();
    flagH = flagC;
    flagN = false;
    flagC = !flagC;
}

// The accumulator rotates touch only 5, H, 3, N and C.
HOT_INLINE void SetFlagsAccumulatorRotate(bool carry) {
    flag5 = cpuA & 0x20;
    flagH = false;
    flag3 = cpuA & 0x08;
    flagN = false;
    flagC = carry;
}

HOT_INLINE void OpRlca() {
    uint8_t a = cpuA;
    cpuA = uint8_t(a << 1 | a >> 7);
    SetFlagsAccumulatorRotate(a & 0x80);
}
HOT_INLINE void OpRrca() {
    uint8_t a = cpuA;
    cpuA = uint8_t(a >> 1 | a << 7);
    SetFlagsAccumulatorRotate(a & 0x01);
}
HOT_INLINE void OpRla() {
    uint8_t a = cpuA;
    cpuA = uint8_t(a << 1 | (flagC ? 1 : 0));
    SetFlagsAccumulatorRotate(a & 0x80);
}
HOT_INLINE void OpRra() {
    uint8_t a = cpuA;
    cpuA = uint8_t(a >> 1 | (flagC ? 0x80 : 0));
    SetFlagsAccumulatorRotate(a & 0x01);
}

HOT_INLINE uint8_t SetFlagsShift(uint8_t r, bool carry) {
    SetFlagsLogic(r, false);
    flagC = carry;
    return r;
}

HOT_INLINE uint8_t OpRlc(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1 | v >> 7), v & 0x80);
}
HOT_INLINE uint8_t OpRrc(uint8_t v) {
    return SetFlagsShift(uint8_t(v >> 1 | v << 7), v & 0x01);
}
HOT_INLINE uint8_t OpRl(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1 | (flagC ? 1 : 0)), v & 0x80);
}
HOT_INLINE uint8_t OpRr(uint8_t v) {
    return SetFlagsShift(uint8_t(v >> 1 | (flagC ? 0x80 : 0)), v & 0x01);
}
HOT_INLINE uint8_t OpSla(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1), v & 0x80);
}
HOT_INLINE uint8_t OpSra(uint8_t v) {
    return SetFlagsShift(uint8_t((v & 0x80) | v >> 1), v & 0x01);
}
HOT_INLINE uint8_t OpSll(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1 | 1), v & 0x80);
}
HOT_INLINE uint8_t OpSrl(uint8_t v) {
    return SetFlagsShift(uint8_t(v >> 1), v & 0x01);
}

// Bits 5 and 3 come from the tested value, whatever bit is tested.
HOT_INLINE void OpBit(uint8_t mask, uint8_t value) {
    bool set = (mask & value) != 0;
    flagS = set && mask == 0x80;
    flagZ = !set;
    flag5 = value & 0x20;
    flagH = true;
    flag3 = value & 0x08;
    flagPV = !set;
    flagN = false;
}

HOT_INLINE uint8_t OpRes(uint8_t mask, uint8_t value) {
    return uint8_t(value & ~mask);
}
HOT_INLINE uint8_t OpSet(uint8_t mask, uint8_t value) {
    return uint8_t(value | mask);
}

// RLD (left) and RRD. Memory is written before A and the flags change; the chip spends four
// T-states between the read and the write.
template <bool Exact> HOT_INLINE void RotateDigits(bool left) {
    const uint8_t m = ReadCycle<Exact>(cpuHL);
    IdleCycles<Exact>(cpuHL, 4);
    if (left) {
        WriteCycle<Exact>(cpuHL, uint8_t(m << 4 | (cpuA & 0x0F)));
        cpuA = uint8_t((cpuA & 0xF0) | m >> 4);
    } else {
        WriteCycle<Exact>(cpuHL, uint8_t(cpuA << 4 | m >> 4));
        cpuA = uint8_t((cpuA & 0xF0) | (m & 0x0F));
    }
    SetMemptr<Exact>(uint16_t(cpuHL + 1));
    SetFlagsLogic(cpuA, false);
}

HOT_INLINE void SetFlagsLoadIR() {
    SetFlagsSZ53(cpuA);
    flagH = false;
    flagPV = cpuIFF2;
    flagN = false;
}

HOT_INLINE void OpLdAI() {
    cpuA = cpuI;
    SetFlagsLoadIR();
}

// Reading R folds the refresh counter back into seven bits.
HOT_INLINE void OpLdAR() {
    cpuRLow &= 0x7F;
    cpuA = uint8_t(cpuRLow | (cpuRHigh & 0x80));
    SetFlagsLoadIR();
}

template <bool Exact = false> HOT_INLINE uint8_t OpInC() {
    uint8_t v = InputCycle<Exact>(GetBC());
    SetMemptr<Exact>(uint16_t(GetBC() + 1));
    SetFlagsLogic(v, false);
    return v;
}
