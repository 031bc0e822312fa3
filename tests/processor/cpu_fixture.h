#pragma once
// A 48K memory map with zeroed RAM and ROM and a cleared processor, for executor tests.
#include "spectrum/frame_loop.h"
#include "support/machine_48k.h"

class CpuTest : public Machine48KTest {
  protected:
    void SetUp() override {
        Machine48KTest::SetUp();
        frameClock.tstatesPerFrame = 69888;
        cpu.pc = 0x8000;
        frameClock.tstateCounter = -1000;
        machineStopRequested = false;
    }
};
