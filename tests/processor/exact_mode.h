#pragma once
// Runs a test's instructions in exact-hardware mode, from a clean exact-only state, with no
// contention unless the test fills the tables; everything goes back to the simplified machine
// when the scope ends.
#include "machine/contention.h"
#include "processor/frame.h"
#include "processor/registers.h"

class ExactModeScope {
  public:
    ExactModeScope() {
        Clear();
        exactHardware = true;
    }
    ~ExactModeScope() {
        Clear();
        exactHardware = false;
    }
    ExactModeScope(const ExactModeScope&) = delete;
    ExactModeScope& operator=(const ExactModeScope&) = delete;

    static void Clear() {
        cpuWZ = 0;
        cpuQ = 0;
        cpuQIsF = false;
        cpuAfterEI = false;
        cpuHalted = false;
        ulaContentionDelay.fill(0);
        bankContended.fill(false);
        contentionMemoryCyclesOnly = false;
    }
};
