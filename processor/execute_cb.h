#pragma once
// Rotates, shifts, BIT, RES and SET on B, C, D, E, H, L, (HL) and A.
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/registers.h"

// Eight cases that apply one helper to the eight operands and store the result; extra
// arguments (the bit mask of RES and SET) come before the operand.
#define CB_TRANSFORM(base, helper, ...)                                                            \
    case base + 0: cpu.b = helper(__VA_ARGS__ __VA_OPT__(, ) cpu.b); return 8;                     \
    case base + 1: cpu.c = helper(__VA_ARGS__ __VA_OPT__(, ) cpu.c); return 8;                     \
    case base + 2: SetD(helper(__VA_ARGS__ __VA_OPT__(, ) GetD())); return 8;                      \
    case base + 3: SetE(helper(__VA_ARGS__ __VA_OPT__(, ) GetE())); return 8;                      \
    case base + 4: SetH(helper(__VA_ARGS__ __VA_OPT__(, ) GetH())); return 8;                      \
    case base + 5: SetL(helper(__VA_ARGS__ __VA_OPT__(, ) GetL())); return 8;                      \
    case base + 6:                                                                                 \
        WriteCycle<Bus>(cpu.hl, helper(__VA_ARGS__ __VA_OPT__(, ) ReadModifyCycles<Bus>(cpu.hl))); \
        return 15;                                                                                 \
    case base + 7: cpu.a = helper(__VA_ARGS__ __VA_OPT__(, ) cpu.a); return 8;

// BIT only tests: (HL) is read, never written; on the chip bits 5 and 3 of BIT n,(HL) come from
// MEMPTR, not from the byte.
#define CB_TEST(base, mask)                                                                        \
    case base + 0: OpBit(mask, cpu.b); return 8;                                                   \
    case base + 1: OpBit(mask, cpu.c); return 8;                                                   \
    case base + 2: OpBit(mask, GetD()); return 8;                                                  \
    case base + 3: OpBit(mask, GetE()); return 8;                                                  \
    case base + 4: OpBit(mask, GetH()); return 8;                                                  \
    case base + 5: OpBit(mask, GetL()); return 8;                                                  \
    case base + 6: TestMemory<Bus>(mask); return 12;                                               \
    case base + 7: OpBit(mask, cpu.a); return 8;

template <class Bus> HOT_INLINE void TestMemory(uint8_t mask) {
    OpBit(mask, ReadModifyCycles<Bus>(cpu.hl));
    if constexpr (Bus::exact) SetFlags53FromHighByte(cpu.wz);
}

template <class Bus> int32_t ExecuteCB() {
    const uint8_t op = FetchOpcode<Bus>();
    if constexpr (Bus::exact) cpu.flagsWritten = op < 0x80; // RES and SET leave F alone
    switch (op) {
        CB_TRANSFORM(0x00, OpRlc)
        CB_TRANSFORM(0x08, OpRrc)
        CB_TRANSFORM(0x10, OpRl)
        CB_TRANSFORM(0x18, OpRr)
        CB_TRANSFORM(0x20, OpSla)
        CB_TRANSFORM(0x28, OpSra)
        CB_TRANSFORM(0x30, OpSll)
        CB_TRANSFORM(0x38, OpSrl)
        CB_TEST(0x40, 0x01)
        CB_TEST(0x48, 0x02)
        CB_TEST(0x50, 0x04)
        CB_TEST(0x58, 0x08)
        CB_TEST(0x60, 0x10)
        CB_TEST(0x68, 0x20)
        CB_TEST(0x70, 0x40)
        CB_TEST(0x78, 0x80)
        CB_TRANSFORM(0x80, OpRes, 0x01)
        CB_TRANSFORM(0x88, OpRes, 0x02)
        CB_TRANSFORM(0x90, OpRes, 0x04)
        CB_TRANSFORM(0x98, OpRes, 0x08)
        CB_TRANSFORM(0xA0, OpRes, 0x10)
        CB_TRANSFORM(0xA8, OpRes, 0x20)
        CB_TRANSFORM(0xB0, OpRes, 0x40)
        CB_TRANSFORM(0xB8, OpRes, 0x80)
        CB_TRANSFORM(0xC0, OpSet, 0x01)
        CB_TRANSFORM(0xC8, OpSet, 0x02)
        CB_TRANSFORM(0xD0, OpSet, 0x04)
        CB_TRANSFORM(0xD8, OpSet, 0x08)
        CB_TRANSFORM(0xE0, OpSet, 0x10)
        CB_TRANSFORM(0xE8, OpSet, 0x20)
        CB_TRANSFORM(0xF0, OpSet, 0x40)
        CB_TRANSFORM(0xF8, OpSet, 0x80)
    }
    __builtin_unreachable();
}

#undef CB_TRANSFORM
#undef CB_TEST
