#pragma once
// A machine for the tests of rewinding, running ahead and frame advance: a model built on
// blank ROMs with one of the tests' own programs (tests/programs) at 0x8000, run by the
// window's frame loop with a script in each frame's event processing, as the window's handlers
// would run.
#include "machine/machine_state.h"
#include "machine/temp_folder.h"
#include "processor/registers.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/reset.h"
#include "spectrum/rewind.h"
#include "spectrum/time_control.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadTestProgram(const std::string& name) {
    std::ifstream in(std::string(MIRELT_TEST_PROGRAMS) + "/" + name + ".bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint16_t Word(uint16_t address) {
    auto byte = [](uint16_t at) { return memory.banks[paging.slotBank[at >> 14]][at & 0x3FFF]; };
    return uint16_t(byte(address) | byte(uint16_t(address + 1)) << 8);
}

// Runs the frame loop for `frames` frame ends, run or put back, calling `each` with the
// frame's number (from 0) in its event processing.
inline void RunFrames(int frames, const std::function<void(int)>& each) {
    RecordingPlatform& platform = TestPlatform();
    int frame = 0;
    platform.onProcessEvents = [&] {
        if (frame < frames) each(frame);
        if (++frame >= frames) machineStopRequested = true;
    };
    machineStopRequested = false;
    RunMachine();
    machineStopRequested = false;
    platform.onProcessEvents = nullptr;
}

class TimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        for (const char* name : {"spectrum.rom", "zx128_0.rom", "zx128_1.rom"})
            folder.Write(name, std::vector<uint8_t>(16384, 0));
        TestPlatform().programFolder = folder.path;
        interruptDelay = 20;
        machinePaused = false;
        ForgetHistory();
    }
    void TearDown() override {
        ForgetHistory();
        machinePaused = false;
        hardware.exact = false;
        BuildMachine(Model::Spectrum48K);
        screen = Screen{}; // no picture left for the next test to draw over
    }

    // Rewind turned off for a frame forgets what it kept; the settings back to their defaults.
    static void ForgetHistory() {
        timeControl = TimeControl{};
        timeControl.rewindOn = false;
        KeepFrameForRewind(0);
        timeControl.rewindOn = true;
    }

    void StartProgram(const std::string& name, Model model = Model::Spectrum48K,
                      bool exact = false) {
        const std::vector<uint8_t> program = ReadTestProgram(name);
        ASSERT_FALSE(program.empty()) << name;
        hardware.exact = exact;
        BuildMachine(model);
        std::memcpy(&memory.banks[paging.slotBank[2]][0], program.data(), program.size());
        cpu.pc = 0x8000;
    }

    TempFolder folder;
};
