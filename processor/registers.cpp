#include "processor/registers.h"

#include <utility>

uint8_t cpuA, cpuB, cpuC;
uint16_t cpuDE, cpuHL, cpuSP, cpuPC, cpuIX, cpuIY;
uint16_t cpuIndex;
uint8_t cpuI;
uint32_t cpuRLow;
uint8_t cpuRHigh;
uint16_t cpuAltAF, cpuAltBC, cpuAltDE, cpuAltHL;
bool cpuIFF1, cpuIFF2;
uint8_t cpuIM;
bool flagS, flagZ, flag5, flagH, flag3, flagPV, flagN, flagC;
uint16_t cpuWZ;
uint8_t cpuQ;
bool cpuQIsF;
bool cpuFlagsWritten;
bool cpuAfterEI;
bool cpuHalted;

std::array<bool, 256> parityTable;

void ForgetInstructionHistory() {
    cpuQ = 0;
    cpuQIsF = false;
    cpuAfterEI = false;
    cpuHalted = false;
}

void BuildParityTable() {
    for (int i = 0; i < 256; ++i) {
        bool even = true;
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit)) even = !even;
        parityTable[i] = even;
    }
}

void ExchangeAF() {
    uint16_t t = GetAF();
    SetAF(cpuAltAF);
    cpuAltAF = t;
}

void ExchangeBCDEHL() {
    std::swap(cpuHL, cpuAltHL);
    std::swap(cpuDE, cpuAltDE);
    uint16_t t = GetBC();
    SetBC(cpuAltBC);
    cpuAltBC = t;
}
