/*
 * Holds the one processor and its out-of-line helpers; BuildParityTable has to run before
 * parityTable is read.
 */
#include "processor/registers.h"

#include <utility>

Z80 cpu;

std::array<bool, 256> parityTable;

void ForgetInstructionHistory() {
    cpu.q = 0;
    cpu.qIsF = false;
    cpu.afterEI = false;
    cpu.halted = false;
}

void BuildParityTable() {
    for (int i = 0; i < 256; ++i) {
        bool even = true;
        // Each 1 bit flips even: 3 (two bits) ends true, 7 (three) ends false.
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit)) even = !even;
        parityTable[i] = even;
    }
}

void ExchangeAF() {
    uint16_t t = GetAF();
    SetAF(cpu.altAF);
    cpu.altAF = t;
}

void ExchangeBCDEHL() {
    std::swap(cpu.hl, cpu.altHL);
    std::swap(cpu.de, cpu.altDE);
    uint16_t t = GetBC();
    SetBC(cpu.altBC);
    cpu.altBC = t;
}
