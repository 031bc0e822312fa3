#pragma once
// Runs a test's instructions in exact-hardware mode, from a clean exact-only state, with no
// contention unless the test fills the tables; everything goes back to the simplified machine
// when the scope ends.
#include "machine/contention.h"
#include "processor/registers.h"
#include "spectrum/frame.h"

class ExactModeScope {
  public:
    ExactModeScope() {
        Clear();
        hardware.exact = true;
    }
    ~ExactModeScope() {
        Clear();
        hardware.exact = false;
    }
    ExactModeScope(const ExactModeScope&) = delete;
    ExactModeScope& operator=(const ExactModeScope&) = delete;

    static void Clear() {
        cpu.wz = 0;
        cpu.q = 0;
        cpu.qIsF = false;
        cpu.afterEI = false;
        cpu.halted = false;
        ulaContentionDelay.fill(0);
        bankContended.fill(false);
        contentionMemoryCyclesOnly = false;
    }
};
