#pragma once
// The operation of DD CB d op / FD CB d op on the byte at the indexed address. Forms whose low
// three bits are not 6 also copy the result into a register (the real D, E, H and L).
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/registers.h"

// Eight cases that apply one helper to the byte, copy the result into the operand register and
// leave it for the write; extra arguments (the bit mask of RES and SET) come before the byte.
#define INDEXED_CB_TRANSFORM(base, helper, ...)                                                    \
    case base + 0: cpu.b = result = helper(__VA_ARGS__ __VA_OPT__(, ) value); break;               \
    case base + 1: cpu.c = result = helper(__VA_ARGS__ __VA_OPT__(, ) value); break;               \
    case base + 2: SetD(result = helper(__VA_ARGS__ __VA_OPT__(, ) value)); break;                 \
    case base + 3: SetE(result = helper(__VA_ARGS__ __VA_OPT__(, ) value)); break;                 \
    case base + 4: SetH(result = helper(__VA_ARGS__ __VA_OPT__(, ) value)); break;                 \
    case base + 5: SetL(result = helper(__VA_ARGS__ __VA_OPT__(, ) value)); break;                 \
    case base + 6: result = helper(__VA_ARGS__ __VA_OPT__(, ) value); break;                       \
    case base + 7: cpu.a = result = helper(__VA_ARGS__ __VA_OPT__(, ) value); break;

// BIT writes nothing and copies nothing, whatever the low bits; on the chip it takes bits 5
// and 3 from the address's high byte.
#define INDEXED_CB_TEST(base, mask)                                                                \
    case base + 0:                                                                                 \
    case base + 1:                                                                                 \
    case base + 2:                                                                                 \
    case base + 3:                                                                                 \
    case base + 4:                                                                                 \
    case base + 5:                                                                                 \
    case base + 6:                                                                                 \
    case base + 7:                                                                                 \
        OpBit(mask, value);                                                                        \
        if constexpr (Bus::exact) SetFlags53FromHighByte(address);                                 \
        return;

template <class Bus> void ExecuteIndexedCB(uint8_t op, uint16_t address) {
    const uint8_t value = ReadModifyCycles<Bus>(address);
    uint8_t result;
    switch (op) {
        INDEXED_CB_TRANSFORM(0x00, OpRlc)
        INDEXED_CB_TRANSFORM(0x08, OpRrc)
        INDEXED_CB_TRANSFORM(0x10, OpRl)
        INDEXED_CB_TRANSFORM(0x18, OpRr)
        INDEXED_CB_TRANSFORM(0x20, OpSla)
        INDEXED_CB_TRANSFORM(0x28, OpSra)
        INDEXED_CB_TRANSFORM(0x30, OpSll)
        INDEXED_CB_TRANSFORM(0x38, OpSrl)
        INDEXED_CB_TEST(0x40, 0x01)
        INDEXED_CB_TEST(0x48, 0x02)
        INDEXED_CB_TEST(0x50, 0x04)
        INDEXED_CB_TEST(0x58, 0x08)
        INDEXED_CB_TEST(0x60, 0x10)
        INDEXED_CB_TEST(0x68, 0x20)
        INDEXED_CB_TEST(0x70, 0x40)
        INDEXED_CB_TEST(0x78, 0x80)
        INDEXED_CB_TRANSFORM(0x80, OpRes, 0x01)
        INDEXED_CB_TRANSFORM(0x88, OpRes, 0x02)
        INDEXED_CB_TRANSFORM(0x90, OpRes, 0x04)
        INDEXED_CB_TRANSFORM(0x98, OpRes, 0x08)
        INDEXED_CB_TRANSFORM(0xA0, OpRes, 0x10)
        INDEXED_CB_TRANSFORM(0xA8, OpRes, 0x20)
        INDEXED_CB_TRANSFORM(0xB0, OpRes, 0x40)
        INDEXED_CB_TRANSFORM(0xB8, OpRes, 0x80)
        INDEXED_CB_TRANSFORM(0xC0, OpSet, 0x01)
        INDEXED_CB_TRANSFORM(0xC8, OpSet, 0x02)
        INDEXED_CB_TRANSFORM(0xD0, OpSet, 0x04)
        INDEXED_CB_TRANSFORM(0xD8, OpSet, 0x08)
        INDEXED_CB_TRANSFORM(0xE0, OpSet, 0x10)
        INDEXED_CB_TRANSFORM(0xE8, OpSet, 0x20)
        INDEXED_CB_TRANSFORM(0xF0, OpSet, 0x40)
        INDEXED_CB_TRANSFORM(0xF8, OpSet, 0x80)
    default: __builtin_unreachable();
    }
    WriteCycle<Bus>(address, result);
}

#undef INDEXED_CB_TRANSFORM
#undef INDEXED_CB_TEST
