#pragma once
// Arithmetic, logic, rotate and bit helpers with their flag rules, bits 5 and 3 included.
// Inline so that every executor compiles them into its own switch.
#include "processor/bus.h"
#include "processor/hot_inline.h"
#include "processor/registers.h"

#include <cstdint>

// S, Z, 5 and 3 from an 8-bit result.
HOT_INLINE void SetFlagsSZ53(uint8_t r) {
    cpu.flagS = r & 0x80;
    cpu.flagZ = r == 0;
    cpu.flag5 = r & 0x20;
    cpu.flag3 = r & 0x08;
}

// The common outcome of the logic, rotate, shift and port-read helpers.
HOT_INLINE void SetFlagsLogic(uint8_t r, bool halfCarry) {
    SetFlagsSZ53(r);
    cpu.flagH = halfCarry;
    cpu.flagPV = parityTable[r];
    cpu.flagN = false;
}

HOT_INLINE void AddToA(uint8_t n, unsigned carry) {
    unsigned a = cpu.a;
    unsigned sum = a + n + carry;
    uint8_t r = uint8_t(sum);
    SetFlagsSZ53(r);
    cpu.flagH = (a & 0x0F) + (n & 0x0F) + carry > 0x0F;
    cpu.flagPV = ((a ^ n) & 0x80) == 0 && ((a ^ r) & 0x80) != 0;
    cpu.flagN = false;
    cpu.flagC = sum > 0xFF;
    cpu.a = r;
}

// Sets every flag of a - n - carry and returns the result; 5 and 3 are left to the caller.
HOT_INLINE uint8_t SubtractFromA(uint8_t n, unsigned carry) {
    int a = cpu.a;
    int difference = a - n - int(carry);
    uint8_t r = uint8_t(difference);
    cpu.flagS = r & 0x80;
    cpu.flagZ = r == 0;
    cpu.flagH = (a & 0x0F) - (n & 0x0F) - int(carry) < 0;
    cpu.flagPV = ((a ^ n) & 0x80) != 0 && ((a ^ r) & 0x80) != 0;
    cpu.flagN = true;
    cpu.flagC = difference < 0;
    return r;
}

HOT_INLINE void OpAdd(uint8_t n) {
    AddToA(n, 0);
}
HOT_INLINE void OpAdc(uint8_t n) {
    AddToA(n, cpu.flagC ? 1 : 0);
}

HOT_INLINE void OpSub(uint8_t n) {
    uint8_t r = SubtractFromA(n, 0);
    cpu.flag5 = r & 0x20;
    cpu.flag3 = r & 0x08;
    cpu.a = r;
}

HOT_INLINE void OpSbc(uint8_t n) {
    uint8_t r = SubtractFromA(n, cpu.flagC ? 1 : 0);
    cpu.flag5 = r & 0x20;
    cpu.flag3 = r & 0x08;
    cpu.a = r;
}

// Bits 5 and 3 come from the operand, not from the difference.
HOT_INLINE void OpCp(uint8_t n) {
    SubtractFromA(n, 0);
    cpu.flag5 = n & 0x20;
    cpu.flag3 = n & 0x08;
}

HOT_INLINE void OpAnd(uint8_t n) {
    cpu.a &= n;
    SetFlagsLogic(cpu.a, true);
    cpu.flagC = false;
}
HOT_INLINE void OpXor(uint8_t n) {
    cpu.a ^= n;
    SetFlagsLogic(cpu.a, false);
    cpu.flagC = false;
}
HOT_INLINE void OpOr(uint8_t n) {
    cpu.a |= n;
    SetFlagsLogic(cpu.a, false);
    cpu.flagC = false;
}

HOT_INLINE uint8_t OpInc(uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    SetFlagsSZ53(r);
    cpu.flagH = (v & 0x0F) == 0x0F;
    cpu.flagPV = v == 0x7F;
    cpu.flagN = false;
    return r;
}

HOT_INLINE uint8_t OpDec(uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    SetFlagsSZ53(r);
    cpu.flagH = (v & 0x0F) == 0;
    cpu.flagPV = v == 0x80;
    cpu.flagN = true;
    return r;
}

HOT_INLINE uint16_t OpAdd16(uint16_t x, uint16_t y) {
    unsigned sum = unsigned(x) + y;
    uint16_t r = uint16_t(sum);
    cpu.flag5 = r & 0x2000;
    cpu.flagH = (x & 0x0FFF) + (y & 0x0FFF) > 0x0FFF;
    cpu.flag3 = r & 0x0800;
    cpu.flagN = false;
    cpu.flagC = sum > 0xFFFF;
    return r;
}

HOT_INLINE uint16_t OpAdc16(uint16_t x, uint16_t y) {
    unsigned carry = cpu.flagC ? 1 : 0;
    unsigned sum = unsigned(x) + y + carry;
    uint16_t r = uint16_t(sum);
    cpu.flagS = r & 0x8000;
    cpu.flagZ = r == 0;
    cpu.flag5 = r & 0x2000;
    cpu.flagH = (x & 0x0FFF) + (y & 0x0FFF) + carry > 0x0FFF;
    cpu.flag3 = r & 0x0800;
    cpu.flagPV = ((x ^ y) & 0x8000) == 0 && ((x ^ r) & 0x8000) != 0;
    cpu.flagN = false;
    cpu.flagC = sum > 0xFFFF;
    return r;
}

HOT_INLINE uint16_t OpSbc16(uint16_t x, uint16_t y) {
    int carry = cpu.flagC ? 1 : 0;
    int difference = int(x) - y - carry;
    uint16_t r = uint16_t(difference);
    cpu.flagS = r & 0x8000;
    cpu.flagZ = r == 0;
    cpu.flag5 = r & 0x2000;
    cpu.flagH = (x & 0x0FFF) - (y & 0x0FFF) - carry < 0;
    cpu.flag3 = r & 0x0800;
    cpu.flagPV = ((x ^ y) & 0x8000) != 0 && ((x ^ r) & 0x8000) != 0;
    cpu.flagN = true;
    cpu.flagC = difference < 0;
    return r;
}

// The correction goes through OpAdd or OpSub, which set N back to the value that chose them.
HOT_INLINE void OpDaa() {
    uint8_t a = cpu.a;
    bool high = (a & 0x0F) > 9;
    uint8_t correction = 0;
    if (cpu.flagH || high) correction = 6;
    if (cpu.flagC || a > 0x9F || (a > 0x8F && high)) correction |= 0x60;
    bool newC = cpu.flagC || a > 0x99;
    if (cpu.flagN)
        OpSub(correction);
    else
        OpAdd(correction);
    cpu.flagC = newC;
    cpu.flagPV = parityTable[cpu.a];
}

HOT_INLINE void OpCpl() {
    cpu.a = uint8_t(~cpu.a);
    cpu.flag5 = cpu.a & 0x20;
    cpu.flagH = true;
    cpu.flag3 = cpu.a & 0x08;
    cpu.flagN = true;
}

HOT_INLINE void OpNeg() {
    uint8_t a = cpu.a;
    cpu.a = 0;
    OpSub(a);
}

// Simplified: bits 5 and 3 from A. Exact: from (Q XOR F) OR A, so they keep what F had where
// the instruction before did not write the flags.
template <bool Exact> HOT_INLINE void SetFlags53OfCarryOperation() {
    if constexpr (Exact) {
        // Q XOR F is 0 where Q is F.
        const uint8_t source = cpu.qIsF ? cpu.a : uint8_t((cpu.q ^ GetFlagsByte()) | cpu.a);
        cpu.flag5 = source & 0x20;
        cpu.flag3 = source & 0x08;
    } else {
        cpu.flag5 = cpu.a & 0x20;
        cpu.flag3 = cpu.a & 0x08;
    }
}

template <bool Exact = false> HOT_INLINE void OpScf() {
    SetFlags53OfCarryOperation<Exact>();
    cpu.flagH = false;
    cpu.flagN = false;
    cpu.flagC = true;
}

template <bool Exact = false> HOT_INLINE void OpCcf() {
    SetFlags53OfCarryOperation<Exact>();
    cpu.flagH = cpu.flagC;
    cpu.flagN = false;
    cpu.flagC = !cpu.flagC;
}

// The accumulator rotates touch only 5, H, 3, N and C.
HOT_INLINE void SetFlagsAccumulatorRotate(bool carry) {
    cpu.flag5 = cpu.a & 0x20;
    cpu.flagH = false;
    cpu.flag3 = cpu.a & 0x08;
    cpu.flagN = false;
    cpu.flagC = carry;
}

HOT_INLINE void OpRlca() {
    uint8_t a = cpu.a;
    cpu.a = uint8_t(a << 1 | a >> 7);
    SetFlagsAccumulatorRotate(a & 0x80);
}
HOT_INLINE void OpRrca() {
    uint8_t a = cpu.a;
    cpu.a = uint8_t(a >> 1 | a << 7);
    SetFlagsAccumulatorRotate(a & 0x01);
}
HOT_INLINE void OpRla() {
    uint8_t a = cpu.a;
    cpu.a = uint8_t(a << 1 | (cpu.flagC ? 1 : 0));
    SetFlagsAccumulatorRotate(a & 0x80);
}
HOT_INLINE void OpRra() {
    uint8_t a = cpu.a;
    cpu.a = uint8_t(a >> 1 | (cpu.flagC ? 0x80 : 0));
    SetFlagsAccumulatorRotate(a & 0x01);
}

HOT_INLINE uint8_t SetFlagsShift(uint8_t r, bool carry) {
    SetFlagsLogic(r, false);
    cpu.flagC = carry;
    return r;
}

HOT_INLINE uint8_t OpRlc(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1 | v >> 7), v & 0x80);
}
HOT_INLINE uint8_t OpRrc(uint8_t v) {
    return SetFlagsShift(uint8_t(v >> 1 | v << 7), v & 0x01);
}
HOT_INLINE uint8_t OpRl(uint8_t v) {
    return SetFlagsShift(uint8_t(v << 1 | (cpu.flagC ? 1 : 0)), v & 0x80);
}
HOT_INLINE uint8_t OpRr(uint8_t v) {
    return SetFlagsShift(uint8_t(v >> 1 | (cpu.flagC ? 0x80 : 0)), v & 0x01);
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
    cpu.flagS = set && mask == 0x80;
    cpu.flagZ = !set;
    cpu.flag5 = value & 0x20;
    cpu.flagH = true;
    cpu.flag3 = value & 0x08;
    cpu.flagPV = !set;
    cpu.flagN = false;
}

HOT_INLINE uint8_t OpRes(uint8_t mask, uint8_t value) {
    return uint8_t(value & ~mask);
}
HOT_INLINE uint8_t OpSet(uint8_t mask, uint8_t value) {
    return uint8_t(value | mask);
}

// RLD (left) and RRD. Memory is written before A and the flags change; the chip spends four
// T-states between the read and the write.
template <class Bus> HOT_INLINE void RotateDigits(bool left) {
    const uint8_t m = ReadCycle<Bus>(cpu.hl);
    IdleCycles<Bus>(cpu.hl, 4);
    if (left) {
        WriteCycle<Bus>(cpu.hl, uint8_t(m << 4 | (cpu.a & 0x0F)));
        cpu.a = uint8_t((cpu.a & 0xF0) | m >> 4);
    } else {
        WriteCycle<Bus>(cpu.hl, uint8_t(cpu.a << 4 | m >> 4));
        cpu.a = uint8_t((cpu.a & 0xF0) | (m & 0x0F));
    }
    SetMemptr<Bus>(uint16_t(cpu.hl + 1));
    SetFlagsLogic(cpu.a, false);
}

HOT_INLINE void SetFlagsLoadIR() {
    SetFlagsSZ53(cpu.a);
    cpu.flagH = false;
    cpu.flagPV = cpu.iff2;
    cpu.flagN = false;
}

HOT_INLINE void OpLdAI() {
    cpu.a = cpu.i;
    SetFlagsLoadIR();
}

// Reading R folds the refresh counter back into seven bits.
HOT_INLINE void OpLdAR() {
    cpu.rLow &= 0x7F;
    cpu.a = uint8_t(cpu.rLow | (cpu.rHigh & 0x80));
    SetFlagsLoadIR();
}

template <class Bus> HOT_INLINE uint8_t OpInC() {
    uint8_t v = InputCycle<Bus>(GetBC());
    SetMemptr<Bus>(uint16_t(GetBC() + 1));
    SetFlagsLogic(v, false);
    return v;
}
