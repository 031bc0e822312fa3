#pragma once
// A 48K machine under the debugger for its tests: zeroed ROM with a small interrupt routine at
// 0x0038, the test's program in RAM, and frames run through the debugger's loop until it
// stops the machine.
#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/registers.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/machine_debugger.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

inline void Put(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        memory.banks[paging.slotBank[address >> 14]][address & 0x3FFF] = byte;
        address = uint16_t(address + 1);
    }
}
inline void PutRom(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes)
        memory.banks[8][address++] = byte;
}
inline uint8_t At(uint16_t address) {
    return machineDebugger.Peek(address);
}

// Frames under the debugger until it stops the machine: false when it ran them all.
inline bool RunUntilStopped(int frames = 10) {
    for (int frame = 0; frame < frames; ++frame)
        if (!RunDebuggedFrame()) return true;
    return false;
}
// A command that runs the machine, then the frames until it stops again.
template <typename Command> bool Then(Command command, int frames = 10) {
    command();
    return RunUntilStopped(frames);
}

class DebuggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        folder.Write("spectrum.rom", std::vector<uint8_t>(16384, 0));
        TestPlatform().programFolder = folder.path;
        hardware.exact = Exact();
        BuildMachine(Model::Spectrum48K);
        // PUSH AF; LD A,(0x9000); INC A; LD (0x9000),A; POP AF; EI; RET
        PutRom(0x0038, {0xF5, 0x3A, 0x00, 0x90, 0x3C, 0x32, 0x00, 0x90, 0xF1, 0xFB, 0xC9});
        StartFrame();
        ForgetDebugging();
    }
    void TearDown() override {
        ForgetDebugging();
        hardware.exact = false;
    }
    virtual bool Exact() const { return false; }

    static void ForgetDebugging() {
        std::string ignored;
        machineDebugger.StopTrace(ignored);
        machineDebugger.Session() = DebugSession();
        machineDebugger.SetWindowOpen(false);
        machineDebugger.Reset();
    }

    // Stopped at the very start, before the first instruction.
    static void BreakAtStart() {
        machineDebugger.Break();
        ASSERT_TRUE(RunUntilStopped(1));
    }

    TempFolder folder;
};

// The same tests in both timing modes.
class DebuggerBothModesTest : public DebuggerTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool Exact() const override { return GetParam(); }
};

inline std::string ModeName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Exact" : "Simplified";
}
