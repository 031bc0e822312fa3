#pragma once
// A 48K memory map with zeroed RAM and ROM and a cleared processor, for executor tests.
#include "support/machine_48k.h"

class CpuTest : public Machine48KTest {
  protected:
    void SetUp() override {
        Machine48KTest::SetUp();
        tstatesPerFrame = 69888;
        cpuPC = 0x8000;
        tstateCounter = -1000;
        machineStopRequested = false;
    }
};
