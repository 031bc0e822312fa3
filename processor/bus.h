#pragma once
// The executors' access to memory, ports and time: the bus cycles of the Z80 on a bus the
// machine supplies, a type given as the executors' template parameter, so that every access is
// inlined. A bus provides:
//
//   static constexpr bool exact;
//   static uint8_t Read(uint32_t address);   // address 0x10000 wraps to 0x0000
//   static void Write(uint32_t address, uint8_t value);
//   static uint8_t In(uint16_t port);
//   static void Out(uint16_t port, uint8_t value);
// and, for an exact bus, what the machine adds to the chip's own cycles:
//   static void HoldMemoryCycle(uint32_t address);  // before a memory cycle at the address
//   static void IdleCycles(uint32_t address, int32_t count); // T-states with it on the bus
//   static uint8_t InputCycle(uint16_t port);       // the whole port cycle, 4 T-states and holds
//   static void OutputCycle(uint16_t port, uint8_t value);
//
// Simplified (exact false): accesses take no time here; the executors return their
// instruction's T-states.
//
// Exact: every call is one or more bus cycles of the real chip and advances
// frameClock.tstateCounter as it happens: an opcode fetch 4 T-states with its refresh, a memory
// read or write 3, a port cycle 4, an internal cycle 1 per T-state. The machine may hold a
// cycle before it starts (contention); the access itself is made with the counter at the
// cycle's first T-state after that hold, so a device sees its own T-state.
#include "processor/clock.h"
#include "processor/hot_inline.h"
#include "processor/registers.h"

#include <cstdint>

// Accesses that take no time, for the simplified timing.
template <class Bus> HOT_INLINE uint16_t ReadWord(uint32_t address) {
    return uint16_t(Bus::Read(address) | Bus::Read(address + 1) << 8);
}
template <class Bus> HOT_INLINE void WriteWord(uint32_t address, uint16_t value) {
    Bus::Write(address, uint8_t(value));
    Bus::Write(address + 1, uint8_t(value >> 8));
}
template <class Bus> HOT_INLINE uint8_t FetchByte() {
    const uint8_t value = Bus::Read(cpu.pc);
    cpu.pc = uint16_t(cpu.pc + 1);
    return value;
}
template <class Bus> HOT_INLINE uint16_t FetchWord() {
    const uint16_t value = ReadWord<Bus>(cpu.pc);
    cpu.pc = uint16_t(cpu.pc + 2);
    return value;
}
template <class Bus> HOT_INLINE void PushWord(uint16_t value) {
    cpu.sp = uint16_t(cpu.sp - 2);
    WriteWord<Bus>(cpu.sp, value);
}
template <class Bus> HOT_INLINE uint16_t PopWord() {
    const uint16_t value = ReadWord<Bus>(cpu.sp);
    cpu.sp = uint16_t(cpu.sp + 2);
    return value;
}
// Fetches the displacement d and returns cpu.index + d.
template <class Bus> HOT_INLINE uint16_t IndexedAddress() {
    return uint16_t(cpu.index + int8_t(FetchByte<Bus>()));
}

template <class Bus> HOT_INLINE void SetMemptr(uint16_t value) {
    if constexpr (Bus::exact) cpu.wz = value;
}

// Bits 5 and 3 of F from bits 13 and 11 of a 16-bit value (MEMPTR, PC).
HOT_INLINE void SetFlags53FromHighByte(uint16_t value) {
    cpu.flag5 = value & 0x2000;
    cpu.flag3 = value & 0x0800;
}

// The M1 cycle: counts the refresh and fetches the byte at PC.
template <class Bus> HOT_INLINE uint8_t FetchOpcode() {
    ++cpu.rLow;
    if constexpr (Bus::exact) Bus::HoldMemoryCycle(cpu.pc);
    const uint8_t op = FetchByte<Bus>();
    if constexpr (Bus::exact) frameClock.tstateCounter += 4;
    return op;
}

template <class Bus> HOT_INLINE uint8_t ReadCycle(uint32_t address) {
    if constexpr (Bus::exact) {
        Bus::HoldMemoryCycle(address);
        const uint8_t value = Bus::Read(address);
        frameClock.tstateCounter += 3;
        return value;
    } else {
        return Bus::Read(address);
    }
}

template <class Bus> HOT_INLINE void WriteCycle(uint32_t address, uint8_t value) {
    if constexpr (Bus::exact) {
        Bus::HoldMemoryCycle(address);
        Bus::Write(address, value);
        frameClock.tstateCounter += 3;
    } else {
        Bus::Write(address, value);
    }
}

// Internal T-states that leave an address (or IR) on the bus.
template <class Bus> HOT_INLINE void IdleCycles(uint32_t address, int32_t count) {
    if constexpr (Bus::exact) Bus::IdleCycles(address, count);
}

// The read of a read-modify-write (INC (HL), the CB and DD CB forms, BIT), and the T-state the
// chip spends after it with the address still on the bus.
template <class Bus> HOT_INLINE uint8_t ReadModifyCycles(uint32_t address) {
    const uint8_t value = ReadCycle<Bus>(address);
    IdleCycles<Bus>(address, 1);
    return value;
}

// IR as it stands on the address bus during a refresh or an internal cycle after one; only
// its high byte (I) decides contention.
HOT_INLINE uint16_t IRAddress() {
    return uint16_t(cpu.i << 8 | GetR());
}

template <class Bus> HOT_INLINE uint8_t FetchOperand() {
    const uint8_t value = ReadCycle<Bus>(cpu.pc);
    cpu.pc = uint16_t(cpu.pc + 1);
    return value;
}

template <class Bus> HOT_INLINE uint16_t FetchOperandWord() {
    if constexpr (Bus::exact) {
        const uint8_t low = FetchOperand<Bus>();
        return uint16_t(low | FetchOperand<Bus>() << 8);
    } else {
        return FetchWord<Bus>();
    }
}

template <class Bus> HOT_INLINE uint16_t ReadWordCycles(uint32_t address) {
    if constexpr (Bus::exact) {
        const uint8_t low = ReadCycle<Bus>(address);
        return uint16_t(low | ReadCycle<Bus>(uint16_t(address + 1)) << 8);
    } else {
        return ReadWord<Bus>(address);
    }
}

template <class Bus> HOT_INLINE void WriteWordCycles(uint32_t address, uint16_t value) {
    if constexpr (Bus::exact) {
        WriteCycle<Bus>(address, uint8_t(value));
        WriteCycle<Bus>(uint16_t(address + 1), uint8_t(value >> 8));
    } else {
        WriteWord<Bus>(address, value);
    }
}

// LD rr,(nn) and LD (nn),rr: the operand address, then the word; MEMPTR takes nn + 1.
template <class Bus> HOT_INLINE uint16_t LoadWord() {
    const uint16_t address = FetchOperandWord<Bus>();
    SetMemptr<Bus>(uint16_t(address + 1));
    return ReadWordCycles<Bus>(address);
}

template <class Bus> HOT_INLINE void StoreWord(uint16_t value) {
    const uint16_t address = FetchOperandWord<Bus>();
    SetMemptr<Bus>(uint16_t(address + 1));
    WriteWordCycles<Bus>(address, value);
}

// The 16-bit incrementer's two T-states, with IR on the bus (INC rr, DEC rr, LD SP,HL).
template <class Bus> HOT_INLINE uint16_t ThroughIncrementer(uint16_t value) {
    IdleCycles<Bus>(IRAddress(), 2);
    return value;
}

// ADD, ADC and SBC on a 16-bit register: seven T-states with IR on the bus; MEMPTR takes the
// register + 1. Gives back the register for the caller's operation.
template <class Bus> HOT_INLINE uint16_t AddWordCycles(uint16_t base) {
    SetMemptr<Bus>(uint16_t(base + 1));
    IdleCycles<Bus>(IRAddress(), 7);
    return base;
}

// The chip pushes the high byte first, at SP - 1.
template <class Bus> HOT_INLINE void PushCycles(uint16_t value) {
    if constexpr (Bus::exact) {
        cpu.sp = uint16_t(cpu.sp - 1);
        WriteCycle<Bus>(cpu.sp, uint8_t(value >> 8));
        cpu.sp = uint16_t(cpu.sp - 1);
        WriteCycle<Bus>(cpu.sp, uint8_t(value));
    } else {
        PushWord<Bus>(value);
    }
}

template <class Bus> HOT_INLINE uint16_t PopCycles() {
    if constexpr (Bus::exact) {
        const uint8_t low = ReadCycle<Bus>(cpu.sp);
        cpu.sp = uint16_t(cpu.sp + 1);
        const uint8_t high = ReadCycle<Bus>(cpu.sp);
        cpu.sp = uint16_t(cpu.sp + 1);
        return uint16_t(low | high << 8);
    } else {
        return PopWord<Bus>();
    }
}

template <class Bus> HOT_INLINE uint8_t InputCycle(uint16_t port) {
    if constexpr (Bus::exact)
        return Bus::InputCycle(port);
    else
        return Bus::In(port);
}

template <class Bus> HOT_INLINE void OutputCycle(uint16_t port, uint8_t value) {
    if constexpr (Bus::exact)
        Bus::OutputCycle(port, value);
    else
        Bus::Out(port, value);
}

// (IX+d) for the forms that read d and then compute for five T-states with its address on
// the bus; MEMPTR takes the address.
template <class Bus> HOT_INLINE uint16_t IndexedAddressCycles() {
    if constexpr (Bus::exact) {
        const int8_t d = int8_t(FetchOperand<Bus>());
        IdleCycles<Bus>(uint16_t(cpu.pc - 1), 5);
        const uint16_t address = uint16_t(cpu.index + d);
        cpu.wz = address;
        return address;
    } else {
        return IndexedAddress<Bus>();
    }
}
