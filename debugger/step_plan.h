#pragma once
// Where a step ends. The machine's checking loop tells the plan of every instruction boundary
// (before the instruction at PC runs), of every accepted interrupt and of every new frame; the
// plan answers whether the machine stops there.
// - Step Into stops after one instruction, or after an accepted interrupt (its own step).
// - Step Over runs through a CALL or RST until it returns to the next instruction, through
//   DJNZ, the block repeats and HALT until the next instruction, and through any interrupt
//   accepted on the way until it returns; otherwise it is Step Into.
// - Step Out runs until a return leaves the routine: a RET, RETI or RETN that takes SP above
//   where it was when the step began.
// - Run To stops at the address, Step Frame at the start of the next frame.
#include "debugger/machine_view.h"
#include "debugger/step_kinds.h"

#include <cstdint>

class StepPlan {
  public:
    enum class Mode : uint8_t { None, Into, Over, Out, RunTo, Frame };

    void Into();
    // From the instruction at PC, as machine shows it now.
    void Over(const MachineView& machine);
    void Out(const MachineView& machine);
    void RunTo(uint16_t address);
    void Frame();
    void Clear() { mode = Mode::None; }
    Mode Active() const { return mode; }

    // Before the instruction at pc runs: true to stop there (the plan is then done).
    bool AtBoundary(uint16_t pc, uint16_t sp, const MachineView& machine);
    // An interrupt was accepted, returning to returnTo; sp is SP before the push.
    void InterruptAccepted(uint16_t returnTo, uint16_t sp);
    // The next boundary starts a new frame.
    void FrameStarted();

  private:
    bool Done() {
        mode = Mode::None;
        return true;
    }

    Mode mode = Mode::None;
    bool departed = false;  // an instruction ran, or an interrupt was accepted, since the start
    uint16_t target = 0;    // Over: the address to come back to; RunTo: the address
    uint16_t floorSp = 0;   // Over: SP must be at least this there; Out: above this
    bool returning = false; // Out: the instruction last begun is a return
    bool frameBegun = false;
    // Over: an interrupt interrupted a plain step; run until it returns there.
    bool throughInterrupt = false;
};
