#pragma once
// Breakpoints: on executing an address (optionally only while a given bank is paged there),
// on reading or writing memory in a range, on port input or output by mask and value, and on
// the acceptance of an interrupt. Each may have a condition, a hit count from which it acts,
// be disabled, or only write a line to the log and let the machine go on.
//
// The run loop asks the cheap questions (Armed, MayExecute, MayRead, ...) for every event and
// calls Check only when one says yes; the answers come from a table of marks per address kept
// up to date as breakpoints change.
#include "debugger/debug_log.h"
#include "debugger/expression.h"
#include "debugger/machine_view.h"

#include <cstdint>
#include <string>
#include <vector>

enum class BreakKind : uint8_t { Execute, Read, Write, PortIn, PortOut, Interrupt };

struct Breakpoint {
    int id = 0; // given by the set, from 1 on
    BreakKind kind = BreakKind::Execute;
    uint16_t first = 0, last = 0; // the address range, both ends included (Execute, Read, Write)
    // PortIn, PortOut: hit when (port & portMask) == portValue.
    uint16_t portMask = 0xFFFF, portValue = 0;
    int bank = -1;         // Execute: only while this bank is paged at the address; -1 any bank
    Expression condition;  // empty: always
    uint32_t hitCount = 0; // acts from this hit on (0 and 1: from the first)
    uint32_t hits = 0;     // hits so far, counted only while the condition holds
    bool enabled = true;
    bool logOnly = false;
};

// What the machine did that a breakpoint may be waiting for.
struct BreakEvent {
    BreakKind kind = BreakKind::Execute;
    // The address executed, read or written, the port, or for an interrupt the address it
    // returns to.
    uint16_t address = 0;
    uint8_t value = 0; // the byte read or written, or the interrupt mode
    uint16_t pc = 0;   // the address of the instruction that did it
};

// "execute 0x8000", "execute 0x8000 in RAM 2", "write 0x4000-0x57FF",
// "in (port & 0x00FF) == 0x00FE", "interrupt"; with " if CONDITION" when there is one.
std::string DescribeBreakpoint(const Breakpoint& breakpoint);
// "0x4001 = 0x3C", "port 0x00FE = 0x07", "IM 1", "" for an execution.
std::string DescribeEvent(const BreakEvent& event);

class BreakpointSet {
  public:
    BreakpointSet();

    // Adds a breakpoint (its id and hits are set here); returns the new id.
    int Add(Breakpoint breakpoint);
    // Puts changed settings in place of the breakpoint with the same id; its hits start again.
    bool Replace(const Breakpoint& breakpoint);
    bool Remove(int id);
    void Clear();
    bool SetEnabled(int id, bool enabled);
    void ResetHits();
    const Breakpoint* Find(int id) const;
    const std::vector<Breakpoint>& All() const { return list; }

    // The execution breakpoint of exactly this one address, if any (the disassembly's mark).
    const Breakpoint* ExecutionAt(uint16_t address) const;
    // Removes the execution breakpoint of the address, or adds a plain one; returns the id
    // added, or 0 when one was removed.
    int ToggleExecution(uint16_t address);

    // Whether any breakpoint is enabled: the machine then runs its checking loop.
    bool Armed() const { return armed; }
    bool MayExecute(uint16_t address) const { return marks[address] & executeMark; }
    bool MayRead(uint16_t address) const { return marks[address] & readMark; }
    bool MayWrite(uint16_t address) const { return marks[address] & writeMark; }
    bool WatchesReads() const { return anyRead; }
    bool WatchesWrites() const { return anyWrite; }
    bool WatchesInput() const { return anyInput; }
    bool WatchesOutput() const { return anyOutput; }
    bool WatchesInterrupts() const { return anyInterrupt; }

    // The event against every enabled breakpoint of its kind: those it hits count it, the
    // log-only ones write their line to log. Returns the first that stops the machine, or
    // nullptr.
    const Breakpoint* Check(const BreakEvent& event, const MachineView& machine, DebugLog& log);

  private:
    static constexpr uint8_t executeMark = 1, readMark = 2, writeMark = 4;
    void Rebuild();

    std::vector<Breakpoint> list;
    std::vector<uint8_t> marks; // one byte per address
    int nextId = 1;
    bool armed = false, anyRead = false, anyWrite = false, anyInput = false, anyOutput = false,
         anyInterrupt = false;
};

// The log line of a log-only breakpoint's hit: "frame 12 T-state 3456, breakpoint 3 (write
// 0x4000-0x57FF) hit 2: 0x4001 = 0x3C, PC=8005 AF=... SP=...".
std::string BreakLogLine(const Breakpoint& breakpoint, const BreakEvent& event,
                         const MachineView& machine);
