#pragma once
// The state the core's tests start from: the 48K memory map over zeroed banks, and a cleared
// processor.
#include "machine/memory.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "spectrum/models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

// Every bank zero, ROM and RAM paged as on the 48K.
inline void UseEmpty48KMemory() {
    std::memset(memory.banks, 0, sizeof memory.banks);
    const uint8_t map48[5] = {8, 5, 1, 2, 8};
    std::memcpy(paging.slotBank, map48, sizeof paging.slotBank);
    paging.screenBank = 5;
}

// Every register zero but SP, which points at 0xF000 so that pushes land in RAM; interrupts
// off, IM 0. PC and the T-state counter are left to the test.
inline void ClearRegisters() {
    cpu.a = cpu.b = cpu.c = cpu.i = cpu.rHigh = cpu.im = 0;
    cpu.de = cpu.hl = cpu.ix = cpu.iy = cpu.index = 0;
    cpu.altAF = cpu.altBC = cpu.altDE = cpu.altHL = 0;
    cpu.sp = 0xF000;
    cpu.rLow = 0;
    cpu.iff1 = cpu.iff2 = false;
    SetFlagsByte(0);
}

// For the executor tests: the 48K map with zeroed memory, a cleared processor, the parity
// table built.
class Machine48KTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildParityTable();
        UseEmpty48KMemory();
        ClearRegisters();
    }

    // Stores bytes past the read-only guard, so ROM can be set up as well; wraps at 0xFFFF.
    static void Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t byte : bytes) {
            memory.banks[paging.slotBank[address >> 14]][address & 0x3FFF] = byte;
            address = uint16_t(address + 1);
        }
    }
};
