#pragma once
// The maskable interrupt's acceptance, in both timing modes.
#include "processor/bus.h"
#include "processor/registers.h"

#include <cstdint>

// Simplified: at the frame end, with IFF1 set, PC is pushed and the flip-flops cleared; IM 2
// jumps through the word at I * 256 + 255, IM 0 and 1 to 0x0038. Returns the interrupt's
// T-states: 0 when it is not accepted (IFF1 clear, or an IM beyond 2 a snapshot left), 13 or
// 19.
template <class Bus> int32_t AcceptInterrupt() {
    if (!cpu.iff1 || cpu.im > 2) return 0;
    PushWord<Bus>(cpu.pc);
    cpu.iff1 = false;
    cpu.iff2 = false;
    if (cpu.im == 2) {
        cpu.pc = ReadWord<Bus>(uint32_t(cpu.i) * 256 + 255);
        return 19;
    }
    cpu.pc = 0x0038;
    return 13;
}

// The chip's acknowledge: an M1 cycle of 7 T-states with a refresh, the push of PC, and in IM 2
// the read of the vector at I * 256 + 0xFF (the idle bus reads 0xFF; IM 0 executes that byte,
// RST 38). A HALT is left first. Returns the T-states taken.
template <class Bus> int32_t AcceptInterruptExactly() {
    const int32_t start = frameClock.tstateCounter;
    if (cpu.halted) {
        cpu.pc = uint16_t(cpu.pc + 1);
        cpu.halted = false;
    }
    cpu.iff1 = cpu.iff2 = false;
    ++cpu.rLow;
    Bus::HoldMemoryCycle(cpu.pc);
    frameClock.tstateCounter += 7;
    PushCycles<Bus>(cpu.pc);
    if (cpu.im == 2)
        cpu.pc = ReadWordCycles<Bus>(uint16_t(cpu.i << 8 | 0xFF));
    else
        cpu.pc = 0x0038;
    cpu.wz = cpu.pc;
    cpu.q = 0;
    cpu.qIsF = false;
    return frameClock.tstateCounter - start;
}
