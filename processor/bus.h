#pragma once
// The executors' access to memory and ports, one specialisation per timing mode.
//
// Simplified (Exact = false): the plain accesses of memory.h and ports.h; no time passes here,
// the executors return their instruction's T-states.
//
// Exact: every call is one or more bus cycles of the real chip and advances
// frameClock.tstateCounter as it happens: an opcode fetch 4 T-states with its refresh, a memory
// read or write 3, a port cycle 4, an internal cycle 1 per T-state. The ULA holds a cycle whose
// address lies in a contended bank by ulaContentionDelay at the frame T-state it would start. The
// access itself is made with frameClock.tstateCounter at the cycle's first T-state after that hold
// (for a port cycle, after its first T-state, when the port request starts), so a device sees its
// own T-state.
#include "machine/contention.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "spectrum/models.h"

// The ULA's hold at the present T-state, whatever the address.
HOT_INLINE void HoldForULA() {
    const uint32_t frameTstate = uint32_t(frameClock.tstateCounter + frameClock.tstatesPerFrame);
    if (frameTstate < uint32_t(ulaContentionLength))
        frameClock.tstateCounter += ulaContentionDelay[frameTstate];
}

HOT_INLINE bool AddressContended(uint32_t address) {
    return bankContended[memory.slotBank[address >> 14]];
}

HOT_INLINE void HoldIfContended(uint32_t address) {
    if (AddressContended(address)) HoldForULA();
}

template <bool Exact> HOT_INLINE void SetMemptr(uint16_t value) {
    if constexpr (Exact) cpu.wz = value;
}

// Bits 5 and 3 of F from bits 13 and 11 of a 16-bit value (MEMPTR, PC).
HOT_INLINE void SetFlags53FromHighByte(uint16_t value) {
    cpu.flag5 = value & 0x2000;
    cpu.flag3 = value & 0x0800;
}

// The M1 cycle: counts the refresh and fetches the byte at PC.
template <bool Exact> HOT_INLINE uint8_t FetchOpcode() {
    ++cpu.rLow;
    if constexpr (Exact) HoldIfContended(cpu.pc);
    const uint8_t op = FetchByte();
    if constexpr (Exact) frameClock.tstateCounter += 4;
    return op;
}

template <bool Exact> HOT_INLINE uint8_t ReadCycle(uint32_t address) {
    if constexpr (Exact) {
        HoldIfContended(address);
        const uint8_t value = ReadByte(address);
        frameClock.tstateCounter += 3;
        return value;
    } else {
        return ReadByte(address);
    }
}

template <bool Exact> HOT_INLINE void WriteCycle(uint32_t address, uint8_t value) {
    if constexpr (Exact) {
        HoldIfContended(address);
        WriteByteSeenByULA(address, value);
        frameClock.tstateCounter += 3;
    } else {
        WriteByte(address, value);
    }
}

// Internal T-states that leave an address (or IR) on the bus: the 48K and 128 ULAs hold each
// of them like a memory cycle; the +2A/+3 gate array holds only real memory requests.
template <bool Exact> HOT_INLINE void IdleCycles(uint32_t address, int32_t count) {
    if constexpr (Exact) {
        if (AddressContended(address) && !contentionMemoryCyclesOnly) {
            for (int32_t i = 0; i < count; ++i) {
                HoldForULA();
                ++frameClock.tstateCounter;
            }
        } else {
            frameClock.tstateCounter += count;
        }
    }
}

// The read of a read-modify-write (INC (HL), the CB and DD CB forms, BIT), and the T-state the
// chip spends after it with the address still on the bus.
template <bool Exact> HOT_INLINE uint8_t ReadModifyCycles(uint32_t address) {
    const uint8_t value = ReadCycle<Exact>(address);
    IdleCycles<Exact>(address, 1);
    return value;
}

// IR as it stands on the address bus during a refresh or an internal cycle after one; only
// its high byte (I) decides contention.
HOT_INLINE uint16_t IRAddress() {
    return uint16_t(cpu.i << 8 | GetR());
}

template <bool Exact> HOT_INLINE uint8_t FetchOperand() {
    const uint8_t value = ReadCycle<Exact>(cpu.pc);
    cpu.pc = uint16_t(cpu.pc + 1);
    return value;
}

template <bool Exact> HOT_INLINE uint16_t FetchOperandWord() {
    if constexpr (Exact) {
        const uint8_t low = FetchOperand<true>();
        return uint16_t(low | FetchOperand<true>() << 8);
    } else {
        return FetchWord();
    }
}

template <bool Exact> HOT_INLINE uint16_t ReadWordCycles(uint32_t address) {
    if constexpr (Exact) {
        const uint8_t low = ReadCycle<true>(address);
        return uint16_t(low | ReadCycle<true>(uint16_t(address + 1)) << 8);
    } else {
        return ReadWord(address);
    }
}

template <bool Exact> HOT_INLINE void WriteWordCycles(uint32_t address, uint16_t value) {
    if constexpr (Exact) {
        WriteCycle<true>(address, uint8_t(value));
        WriteCycle<true>(uint16_t(address + 1), uint8_t(value >> 8));
    } else {
        WriteWord(address, value);
    }
}

// LD rr,(nn) and LD (nn),rr: the operand address, then the word; MEMPTR takes nn + 1.
template <bool Exact> HOT_INLINE uint16_t LoadWord() {
    const uint16_t address = FetchOperandWord<Exact>();
    SetMemptr<Exact>(uint16_t(address + 1));
    return ReadWordCycles<Exact>(address);
}

template <bool Exact> HOT_INLINE void StoreWord(uint16_t value) {
    const uint16_t address = FetchOperandWord<Exact>();
    SetMemptr<Exact>(uint16_t(address + 1));
    WriteWordCycles<Exact>(address, value);
}

// The 16-bit incrementer's two T-states, with IR on the bus (INC rr, DEC rr, LD SP,HL).
template <bool Exact> HOT_INLINE uint16_t ThroughIncrementer(uint16_t value) {
    IdleCycles<Exact>(IRAddress(), 2);
    return value;
}

// ADD, ADC and SBC on a 16-bit register: seven T-states with IR on the bus; MEMPTR takes the
// register + 1. Gives back the register for the caller's operation.
template <bool Exact> HOT_INLINE uint16_t AddWordCycles(uint16_t base) {
    SetMemptr<Exact>(uint16_t(base + 1));
    IdleCycles<Exact>(IRAddress(), 7);
    return base;
}

// The chip pushes the high byte first, at SP - 1.
template <bool Exact> HOT_INLINE void PushCycles(uint16_t value) {
    if constexpr (Exact) {
        cpu.sp = uint16_t(cpu.sp - 1);
        WriteCycle<true>(cpu.sp, uint8_t(value >> 8));
        cpu.sp = uint16_t(cpu.sp - 1);
        WriteCycle<true>(cpu.sp, uint8_t(value));
    } else {
        PushWord(value);
    }
}

template <bool Exact> HOT_INLINE uint16_t PopCycles() {
    if constexpr (Exact) {
        const uint8_t low = ReadCycle<true>(cpu.sp);
        cpu.sp = uint16_t(cpu.sp + 1);
        const uint8_t high = ReadCycle<true>(cpu.sp);
        cpu.sp = uint16_t(cpu.sp + 1);
        return uint16_t(low | high << 8);
    } else {
        return PopWord();
    }
}

// A port cycle's four T-states as the ULA holds them: by the high byte when it addresses
// contended memory, and on its own port (A0 = 0) from the second T-state on. The four
// patterns: high byte contended and A0 = 0: C:1 C:3; contended and A0 = 1: C:1 C:1 C:1 C:1;
// not contended and A0 = 0: N:1 C:3; not contended and A0 = 1: N:4.
HOT_INLINE void BeginPortCycle(uint16_t port, bool highContended) {
    if (contentionMemoryCyclesOnly) {
        ++frameClock.tstateCounter;
        return;
    }
    if (highContended) HoldForULA();
    ++frameClock.tstateCounter;
    if (highContended || !(port & 1)) HoldForULA();
}

HOT_INLINE void EndPortCycle(uint16_t port, bool highContended) {
    if (highContended && (port & 1) && !contentionMemoryCyclesOnly) {
        for (int i = 0; i < 2; ++i) {
            ++frameClock.tstateCounter;
            HoldForULA();
        }
        ++frameClock.tstateCounter;
    } else {
        frameClock.tstateCounter += 3;
    }
}

template <bool Exact> HOT_INLINE uint8_t InputCycle(uint16_t port) {
    if constexpr (Exact) {
        const bool highContended = AddressContended(port);
        BeginPortCycle(port, highContended);
        const uint8_t value = PortIn(port);
        EndPortCycle(port, highContended);
        return value;
    } else {
        return PortIn(port);
    }
}

template <bool Exact> HOT_INLINE void OutputCycle(uint16_t port, uint8_t value) {
    if constexpr (Exact) {
        const bool highContended = AddressContended(port);
        BeginPortCycle(port, highContended);
        PortOut(port, value);
        EndPortCycle(port, highContended);
    } else {
        PortOut(port, value);
    }
}

// (IX+d) for the forms that read d and then compute for five T-states with its address on
// the bus; MEMPTR takes the address.
template <bool Exact> HOT_INLINE uint16_t IndexedAddressCycles() {
    if constexpr (Exact) {
        const int8_t d = int8_t(FetchOperand<true>());
        IdleCycles<true>(uint16_t(cpu.pc - 1), 5);
        const uint16_t address = uint16_t(cpu.index + d);
        cpu.wz = address;
        return address;
    } else {
        return IndexedAddress();
    }
}
