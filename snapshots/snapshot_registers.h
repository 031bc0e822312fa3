#pragma once
// The processor registers as a snapshot file holds them, read and checked before any of them
// reaches the processor.
#include <cstdint>

struct SnapshotRegisters {
    uint8_t a = 0, f = 0, b = 0, c = 0;
    uint16_t de = 0, hl = 0, sp = 0, pc = 0, ix = 0, iy = 0;
    uint16_t altAF = 0, altBC = 0, altDE = 0, altHL = 0;
    uint8_t i = 0, r = 0;
    bool interruptsEnabled = false; // both flip-flops
    uint8_t interruptMode = 0;
};

// Both parts of R take the whole byte; both flip-flops take the one flag.
void ApplySnapshotRegisters(const SnapshotRegisters& registers);
