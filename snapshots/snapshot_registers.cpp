#include "snapshots/snapshot_registers.h"

#include "processor/registers.h"

void ApplySnapshotRegisters(const SnapshotRegisters& registers) {
    cpuA = registers.a;
    SetFlagsByte(registers.f);
    cpuB = registers.b;
    cpuC = registers.c;
    cpuDE = registers.de;
    cpuHL = registers.hl;
    cpuSP = registers.sp;
    cpuPC = registers.pc;
    cpuIX = registers.ix;
    cpuIY = registers.iy;
    cpuAltAF = registers.altAF;
    cpuAltBC = registers.altBC;
    cpuAltDE = registers.altDE;
    cpuAltHL = registers.altHL;
    cpuI = registers.i;
    cpuRLow = registers.r;
    cpuRHigh = registers.r;
    cpuIFF1 = registers.interruptsEnabled;
    cpuIFF2 = registers.interruptsEnabled;
    cpuIM = registers.interruptMode;
    ForgetInstructionHistory();
}
