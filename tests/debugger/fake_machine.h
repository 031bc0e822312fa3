#pragma once
// A machine for the debugger's core to look at: registers, 64K of memory and the banks paged
// in, all set by the test.
#include "debugger/machine_view.h"

#include <array>
#include <cstdint>

struct FakeMachine : MachineView {
    std::array<uint16_t, registerIdCount> registers{};
    std::array<uint8_t, 0x10000> memory{};
    std::array<int, 4> slots{firstRomBank, 5, 2, 0};
    uint64_t frame = 0;
    uint32_t tstate = 0;

    uint16_t Register(RegisterId id) const override { return registers[size_t(id)]; }
    uint8_t Peek(uint16_t address) const override { return memory[address]; }
    int BankAt(uint16_t address) const override { return slots[address >> 14]; }
    uint64_t FrameNumber() const override { return frame; }
    uint32_t FrameTstate() const override { return tstate; }

    void Set(RegisterId id, uint16_t value) { registers[size_t(id)] = value; }
};
