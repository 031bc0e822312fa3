/*
 * Copies a parsed register set into the global cpu. The SNA loader calls it before it copies RAM
 * and, for a 48K file, then replaces the zero pc set here with the word it pops from the stack.
 */
#include "snapshots/snapshot_registers.h"

#include "processor/registers.h"

void ApplySnapshotRegisters(const SnapshotRegisters& registers) {
    cpu.a = registers.a;
    SetFlagsByte(registers.f);
    cpu.b = registers.b;
    cpu.c = registers.c;
    cpu.de = registers.de;
    cpu.hl = registers.hl;
    cpu.sp = registers.sp;
    cpu.pc = registers.pc;
    cpu.ix = registers.ix;
    cpu.iy = registers.iy;
    cpu.altAF = registers.altAF;
    cpu.altBC = registers.altBC;
    cpu.altDE = registers.altDE;
    cpu.altHL = registers.altHL;
    cpu.i = registers.i;
    cpu.rLow = registers.r;
    cpu.rHigh = registers.r;
    cpu.iff1 = registers.interruptsEnabled;
    cpu.iff2 = registers.interruptsEnabled;
    cpu.im = registers.interruptMode;
    ForgetInstructionHistory();
}
