#pragma once
// The bus of the debugger's frame loop: the Spectrum's bus of the timing mode, with the
// accesses a breakpoint waits for noted as they happen, to be checked once the instruction is
// done. Only this bus pays for the notes; the machine's own frame loop never sees them.
#include "debugger/breakpoints.h"
#include "spectrum/bus.h"

#include <cstdint>

// What the debugger's bus looks out for, and what it saw during the present step.
struct WatchedAccesses {
    const BreakpointSet* breakpoints = nullptr;
    bool reads = false, writes = false, input = false, output = false;
    // PC at the step's start. The processor reads its instruction from there up to PC (one
    // byte beyond while it fetches a word); those reads are fetches, not data.
    uint16_t stepPc = 0;
    static constexpr int capacity = 8; // more than any instruction or interrupt makes
    BreakEvent events[capacity];
    int count = 0;
};
extern WatchedAccesses watchedAccesses;

HOT_INLINE void NoteAccess(BreakKind kind, uint16_t address, uint8_t value) {
    WatchedAccesses& watched = watchedAccesses;
    if (watched.count < WatchedAccesses::capacity)
        watched.events[watched.count++] = {kind, address, value, watched.stepPc};
}

template <class Base> struct WatchedBus {
    static constexpr bool exact = Base::exact;

    static HOT_INLINE bool Fetching(uint16_t address) {
        const uint16_t start = watchedAccesses.stepPc;
        return uint16_t(address - start) <= uint16_t(cpu.pc + 1 - start);
    }

    static HOT_INLINE uint8_t Read(uint32_t address) {
        const uint8_t value = Base::Read(address);
        const uint16_t at = uint16_t(address);
        if (watchedAccesses.reads && watchedAccesses.breakpoints->MayRead(at) && !Fetching(at))
            NoteAccess(BreakKind::Read, at, value);
        return value;
    }
    static HOT_INLINE void Write(uint32_t address, uint8_t value) {
        Base::Write(address, value);
        const uint16_t at = uint16_t(address);
        if (watchedAccesses.writes && watchedAccesses.breakpoints->MayWrite(at))
            NoteAccess(BreakKind::Write, at, value);
    }
    static HOT_INLINE uint8_t In(uint16_t port) {
        const uint8_t value = Base::In(port);
        if (watchedAccesses.input) NoteAccess(BreakKind::PortIn, port, value);
        return value;
    }
    static HOT_INLINE void Out(uint16_t port, uint8_t value) {
        Base::Out(port, value);
        if (watchedAccesses.output) NoteAccess(BreakKind::PortOut, port, value);
    }

    static HOT_INLINE void HoldMemoryCycle(uint32_t address) { Base::HoldMemoryCycle(address); }
    static HOT_INLINE void IdleCycles(uint32_t address, int32_t count) {
        Base::IdleCycles(address, count);
    }
    static HOT_INLINE uint8_t InputCycle(uint16_t port) {
        const uint8_t value = Base::InputCycle(port);
        if (watchedAccesses.input) NoteAccess(BreakKind::PortIn, port, value);
        return value;
    }
    static HOT_INLINE void OutputCycle(uint16_t port, uint8_t value) {
        Base::OutputCycle(port, value);
        if (watchedAccesses.output) NoteAccess(BreakKind::PortOut, port, value);
    }
};
