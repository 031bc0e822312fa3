// The operation of DD CB d op / FD CB d op on the byte at the indexed address. Forms whose low
// three bits are not 6 also copy the result into a register (the real D, E, H and L).
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/memory.h"

// On the chip BIT takes bits 5 and 3 from the address's high byte.
template <bool Exact> void ExecuteIndexedCB(uint8_t op, uint16_t address) {
    uint8_t value = ReadModifyCycles<Exact>(address);
    uint8_t mask = uint8_t(1 << ((op >> 3) & 7));
    uint8_t result;
    switch (op >> 3) {
    case 0x00: result = OpRlc(value); break;
    case 0x01: result = OpRrc(value); break;
    case 0x02: result = OpRl(value); break;
    case 0x03: result = OpRr(value); break;
    case 0x04: result = OpSla(value); break;
    case 0x05: result = OpSra(value); break;
    case 0x06: result = OpSll(value); break;
    case 0x07: result = OpSrl(value); break;
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
        // BIT writes nothing and copies nothing, whatever the low bits.
        OpBit(mask, value);
        if constexpr (Exact) SetFlags53FromHighByte(address);
        return;
    default: result = op < 0xC0 ? OpRes(mask, value) : OpSet(mask, value); break;
    }
    switch (op & 7) {
    case 0: cpuB = result; break;
    case 1: cpuC = result; break;
    case 2: SetD(result); break;
    case 3: SetE(result); break;
    case 4: SetH(result); break;
    case 5: SetL(result); break;
    case 6: break;
    case 7: cpuA = result; break;
    }
    WriteCycle<Exact>(address, result);
}

template void ExecuteIndexedCB<false>(uint8_t op, uint16_t address);
template void ExecuteIndexedCB<true>(uint8_t op, uint16_t address);
