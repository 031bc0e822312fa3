#pragma once
// A 48K memory map with zeroed RAM and ROM and a cleared processor, for executor tests.
#include "machine/models.h"
#include "processor/execute.h"
#include "processor/memory.h"
#include "processor/registers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

class CpuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildParityTable();
        std::memset(memBanks, 0, sizeof memBanks);
        const uint8_t map48[5] = {8, 5, 1, 2, 8};
        std::memcpy(slotBank, map48, sizeof slotBank);
        screenBank = 5;
        tstatesPerFrame = 69888;
        cpuA = cpuB = cpuC = cpuI = cpuIM = 0;
        cpuDE = cpuHL = cpuIX = cpuIY = cpuIndex = 0;
        cpuAltAF = cpuAltBC = cpuAltDE = cpuAltHL = 0;
        cpuSP = 0xF000;
        cpuPC = 0x8000;
        cpuRLow = 0;
        cpuRHigh = 0;
        cpuIFF1 = cpuIFF2 = false;
        SetFlagsByte(0);
        tstateCounter = -1000;
        machineStopRequested = false;
    }

    // Stores bytes past the read-only guard, so ROM can be set up as well.
    static void Poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t byte : bytes) {
            memBanks[slotBank[address >> 14]][address & 0x3FFF] = byte;
            address = (address + 1) & 0xFFFF;
        }
    }
};
