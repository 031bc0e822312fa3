/*
 * Answers the debugger from plain public fields, which a test can set beforehand and inspect
 * afterwards. Memory access by address goes through the paged table to a bank, while the bank
 * calls bypass it. Commands that end in a stop share Stop(), which updates the log, state, count
 * and reason together; Continue only logs itself and clears the stopped flag.
 */
#pragma once
// A machine behind the debugger window for its Qt tests: registers, twelve banks paged into
// four slots, a few machine facts, and commands that act at once and are remembered. Step
// Into moves PC over the instruction; the other commands only record themselves and stop or
// start the machine.
#include "debugger/debug_target.h"
#include "debugger/step_kinds.h"

#include <array>
#include <string>
#include <vector>

class FakeDebugTarget : public DebugTarget {
  public:
    FakeDebugTarget() {
        // The array starts with empty vectors, so each bank needs its 16K before Peek or Poke can
        // index it.
        banks.fill(std::vector<uint8_t>(0x4000, 0));
        info.model = "48K";
        info.tstatesPerFrame = 69888;
    }

    DebugSession& Session() override { return session; }
    bool Stopped() const override { return stopped; }
    uint64_t StopCount() const override { return stops; }
    std::string StopReason() const override { return reason; }
    bool ExactTiming() const override { return exact; }
    MachineInfo Info() const override { return info; }

    uint16_t Register(RegisterId id) const override { return registers[size_t(id)]; }
    uint8_t Peek(uint16_t address) const override {
        // The top two bits pick the slot and the low fourteen the offset: with the default paging,
        // 0x5B00 reads slot 1, bank 5, offset 0x1B00.
        return banks[size_t(paged[address >> 14])][address & 0x3FFF];
    }
    int BankAt(uint16_t address) const override { return paged[address >> 14]; }
    uint64_t FrameNumber() const override { return frame; }
    uint32_t FrameTstate() const override { return tstate; }

    void SetRegister(RegisterId id, uint16_t value) override {
        registers[size_t(id)] = value;
        // Values are logged in decimal, so 0x8000 appears as 32768.
        commands.push_back("SetRegister " + std::string(RegisterName(id)) + " " +
                           std::to_string(value));
    }
    void Poke(uint16_t address, uint8_t value) override {
        banks[size_t(paged[address >> 14])][address & 0x3FFF] = value;
    }
    // A fixed list that does not follow changes to paged.
    std::vector<int> Banks() const override { return {8, 5, 2, 0}; }
    uint8_t PeekBank(int bank, uint16_t offset) const override {
        return banks[size_t(bank)][offset & 0x3FFF];
    }
    void PokeBank(int bank, uint16_t offset, uint8_t value) override {
        banks[size_t(bank)][offset & 0x3FFF] = value;
    }

    void Break() override { Stop("Break"); }
    void Continue() override {
        commands.push_back("Continue");
        stopped = false;
    }
    void StepInto() override {
        uint8_t code[8];
        // The cast wraps the address, so an instruction at 0xFFFF continues at 0x0000.
        for (int i = 0; i < 8; ++i)
            code[i] = Peek(uint16_t(Register(RegisterId::PC) + i));
        // PC advances by the length alone, so a jump is not followed; writing the array directly
        // keeps SetRegister out of the log.
        registers[size_t(RegisterId::PC)] += ClassifyStep(code).length;
        // A flat cost for any instruction; it never rolls over into the frame number.
        tstate += 4;
        Stop("StepInto");
    }
    void StepOver() override { Stop("StepOver"); }
    void StepOut() override { Stop("StepOut"); }
    void RunTo(uint16_t address) override { Stop("RunTo " + std::to_string(address)); }
    void StepFrame() override { Stop("StepFrame"); }
    bool CanStepBack() const override { return canStepBack; }
    void StepBack() override { Stop("StepBack"); }
    void StepBackFrame() override { Stop("StepBackFrame"); }

    void Put(uint16_t address, std::initializer_list<uint8_t> bytes) {
        // Bytes land in whatever banks are paged in now, so set paged before calling Put.
        for (uint8_t byte : bytes)
            Poke(address++, byte);
    }
    void Stop(const std::string& command) {
        commands.push_back(command);
        stopped = true;
        // Rises even if the machine was already stopped, which lets a caller tell a new stop from
        // the last one.
        ++stops;
        reason = command;
    }

    DebugSession session;
    std::array<uint16_t, registerIdCount> registers{};
    std::array<std::vector<uint8_t>, bankCount> banks;
    std::array<int, 4> paged{8, 5, 2, 0};
    MachineInfo info;
    bool stopped = true, exact = false, canStepBack = false;
    // Starts as if one stop had already happened, matching stopped and reason, though the command
    // log is empty.
    uint64_t stops = 1, frame = 0;
    uint32_t tstate = 0;
    std::string reason = "Break";
    std::vector<std::string> commands;
};
