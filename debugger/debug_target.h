#pragma once
// The machine as the debugger window sees it: what it shows (registers, memory as the
// processor sees it and bank by bank, the machine's counters and devices) and the commands
// that stop, step and go on. The window drives the machine only through this.
//
// Commands take effect as the machine runs: a step or Continue returns at once, and the
// machine stops later (at once for a step, at a breakpoint or never for Continue); StopCount
// tells the window that it has stopped again.
#include "debugger/debug_session.h"
#include "debugger/machine_view.h"
#include "debugger/register_id.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class BeamArea : uint8_t { Picture, Border, Blanking };

struct MachineInfo {
    std::string model; // "48K", "128", ...
    uint32_t tstatesPerFrame = 0;
    // The beam as the ULA draws the present T-state: the line from the top of the frame and
    // the T-state within the line.
    int beamLine = 0, beamLineTstate = 0;
    BeamArea beamArea = BeamArea::Border;
    uint8_t border = 0; // colour 0 to 7
    bool hasPort7FFD = false, hasPort1FFD = false;
    uint8_t port7FFD = 0, port1FFD = 0; // the last values written
    bool hasAY = false;
    std::array<uint8_t, 16> ayRegisters{};
    uint8_t aySelected = 0;
    bool tapeInserted = false, tapePlaying = false;
    size_t tapeBlock = 0, tapeBlocks = 0; // the block the tape is at, from 0
    std::string tapePosition;             // within the block, in words ("pulse 12 of 3223")
};

class DebugTarget : public MachineView {
  public:
    virtual ~DebugTarget() = default;

    virtual DebugSession& Session() = 0;

    // State
    virtual bool Stopped() const = 0;
    // Rises each time the machine stops, so that a window knows to look again.
    virtual uint64_t StopCount() const = 0;
    // Why the machine stopped last: "Breakpoint 2 (write 0x5C3A): 0x5C3A = 0x3C at PC 0x8005".
    virtual std::string StopReason() const = 0;
    // Exact-hardware timing, in which MEMPTR and Q are kept.
    virtual bool ExactTiming() const = 0;
    virtual MachineInfo Info() const = 0;

    // Changes, while stopped.
    virtual void SetRegister(RegisterId id, uint16_t value) = 0;
    virtual void Poke(uint16_t address, uint8_t value) = 0;

    // Memory bank by bank: the banks of the model, in the numbering of BankName.
    virtual std::vector<int> Banks() const = 0;
    virtual uint8_t PeekBank(int bank, uint16_t offset) const = 0;
    virtual void PokeBank(int bank, uint16_t offset, uint8_t value) = 0;

    // Control
    virtual void Break() = 0;
    virtual void Continue() = 0;
    virtual void StepInto() = 0;
    virtual void StepOver() = 0;
    virtual void StepOut() = 0;
    virtual void RunTo(uint16_t address) = 0;
    virtual void StepFrame() = 0;
    // Back one instruction, or to the start of the frame (of the one before, at its start).
    virtual bool CanStepBack() const = 0;
    virtual void StepBack() = 0;
    virtual void StepBackFrame() = 0;
};
