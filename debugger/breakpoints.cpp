/*
 * Keeps the debugger's breakpoints and decides which of them an event stops at. Every change to
 * the list that can alter what is watched ends in Rebuild, which derives the per-address marks and
 * the flags the run loop reads before it bothers to call Check. Check then walks the real list,
 * since a mark says only that some enabled breakpoint covers the address, not which one, nor
 * whether its bank, condition and hit count agree. The describing functions build the text for log
 * lines.
 */
#include "debugger/breakpoints.h"

#include <algorithm>
#include <cstdio>

namespace {

// The buffer has room for four digits with the prefix and the terminating zero, seven characters
// in all; more than five digits would be cut short.
std::string Hex(uint32_t value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%0*X", digits, unsigned(value));
    return text;
}

std::string Range(const Breakpoint& breakpoint) {
    std::string text = Hex(breakpoint.first, 4);
    if (breakpoint.last != breakpoint.first) text += "-" + Hex(breakpoint.last, 4);
    return text;
}

bool InRange(const Breakpoint& breakpoint, uint16_t address) {
    return address >= breakpoint.first && address <= breakpoint.last;
}

// Tests only the switch, kind and place of a breakpoint; its condition and hit count are left to
// Check.
bool Matches(const Breakpoint& breakpoint, const BreakEvent& event, const MachineView& machine) {
    if (!breakpoint.enabled || breakpoint.kind != event.kind) return false;
    switch (event.kind) {
    case BreakKind::Execute:
        return InRange(breakpoint, event.address) &&
               (breakpoint.bank < 0 || machine.BankAt(event.address) == breakpoint.bank);
    case BreakKind::Read:
    case BreakKind::Write: return InRange(breakpoint, event.address);
    case BreakKind::PortIn:
    case BreakKind::PortOut:
        // Both sides are masked, so value bits outside the mask don't matter: with mask 0x00FF and
        // value 0x12FE, port 0x7FFE matches, as both sides give 0x00FE.
        return (event.address & breakpoint.portMask) ==
               (breakpoint.portValue & breakpoint.portMask);
    case BreakKind::Interrupt: return true;
    }
    return false;
}

} // namespace

std::string DescribeBreakpoint(const Breakpoint& breakpoint) {
    std::string text;
    switch (breakpoint.kind) {
    case BreakKind::Execute:
        text = "execute " + Range(breakpoint);
        if (breakpoint.bank >= 0) text += " in " + BankName(breakpoint.bank);
        break;
    case BreakKind::Read: text = "read " + Range(breakpoint); break;
    case BreakKind::Write: text = "write " + Range(breakpoint); break;
    case BreakKind::PortIn:
    case BreakKind::PortOut:
        text = breakpoint.kind == BreakKind::PortIn ? "in " : "out ";
        // A full mask means one exact port and gets the short form; otherwise the value is shown
        // masked, just as Matches compares it.
        text += breakpoint.portMask == 0xFFFF
                    ? "port " + Hex(breakpoint.portValue, 4)
                    : "(port & " + Hex(breakpoint.portMask, 4) +
                          ") == " + Hex(breakpoint.portValue & breakpoint.portMask, 4);
        break;
    case BreakKind::Interrupt: text = "interrupt"; break;
    }
    if (!breakpoint.condition.Empty()) text += " if " + std::string(breakpoint.condition.Text());
    return text;
}

std::string DescribeEvent(const BreakEvent& event) {
    switch (event.kind) {
    case BreakKind::Execute: return "";
    case BreakKind::Read:
    case BreakKind::Write: return Hex(event.address, 4) + " = " + Hex(event.value, 2);
    case BreakKind::PortIn:
    case BreakKind::PortOut: return "port " + Hex(event.address, 4) + " = " + Hex(event.value, 2);
    case BreakKind::Interrupt: return "IM " + std::to_string(event.value);
    }
    return "";
}

// One mark for each value a uint16_t can take, so the May... lookups need no bounds check.
BreakpointSet::BreakpointSet() : marks(0x10000, 0) {}

int BreakpointSet::Add(Breakpoint breakpoint) {
    // Ids only count up, even after Clear, so an old id never comes to mean a newer breakpoint.
    breakpoint.id = nextId++;
    breakpoint.hits = 0;
    // InRange and the loop in Rebuild need first <= last; a range given as 0x57FF to 0x4000 is
    // turned round here.
    if (breakpoint.last < breakpoint.first) std::swap(breakpoint.first, breakpoint.last);
    list.push_back(std::move(breakpoint));
    Rebuild();
    return list.back().id;
}

bool BreakpointSet::Replace(const Breakpoint& breakpoint) {
    for (Breakpoint& present : list)
        if (present.id == breakpoint.id) {
            present = breakpoint;
            present.hits = 0;
            if (present.last < present.first) std::swap(present.first, present.last);
            Rebuild();
            return true;
        }
    return false;
}

// Erasing moves the later breakpoints down, so pointers got earlier from Find, ExecutionAt or
// Check must not be used afterwards.
bool BreakpointSet::Remove(int id) {
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const Breakpoint& b) { return b.id == id; });
    if (found == list.end()) return false;
    list.erase(found);
    Rebuild();
    return true;
}

void BreakpointSet::Clear() {
    list.clear();
    Rebuild();
}

bool BreakpointSet::SetEnabled(int id, bool enabled) {
    for (Breakpoint& breakpoint : list)
        if (breakpoint.id == id) {
            // The hits so far are kept, unlike in Replace, so a breakpoint switched back on counts
            // on from where it was.
            breakpoint.enabled = enabled;
            Rebuild();
            return true;
        }
    return false;
}

// No Rebuild is needed, as neither marks nor flags depend on the hits.
void BreakpointSet::ResetHits() {
    for (Breakpoint& breakpoint : list)
        breakpoint.hits = 0;
}

const Breakpoint* BreakpointSet::Find(int id) const {
    for (const Breakpoint& breakpoint : list)
        if (breakpoint.id == id) return &breakpoint;
    return nullptr;
}

// Disabled breakpoints are found too, and bank and condition are not looked at; a range that
// merely includes the address does not count.
const Breakpoint* BreakpointSet::ExecutionAt(uint16_t address) const {
    for (const Breakpoint& breakpoint : list)
        if (breakpoint.kind == BreakKind::Execute && breakpoint.first == address &&
            breakpoint.last == address)
            return &breakpoint;
    return nullptr;
}

int BreakpointSet::ToggleExecution(uint16_t address) {
    if (const Breakpoint* present = ExecutionAt(address)) {
        // A disabled breakpoint is removed as well, not switched on. If several sit on this
        // address, one call removes just the first.
        Remove(present->id);
        return 0;
    }
    Breakpoint breakpoint;
    breakpoint.first = breakpoint.last = address;
    return Add(std::move(breakpoint));
}

// Starts again from zero because overlapping breakpoints share a bit: clearing the range of a
// removed one could wipe marks another still needs.
void BreakpointSet::Rebuild() {
    std::fill(marks.begin(), marks.end(), 0);
    armed = anyRead = anyWrite = anyInput = anyOutput = anyInterrupt = false;
    for (const Breakpoint& breakpoint : list) {
        if (!breakpoint.enabled) continue;
        armed = true;
        uint8_t mark = 0;
        switch (breakpoint.kind) {
        case BreakKind::Execute: mark = executeMark; break;
        case BreakKind::Read:
            mark = readMark;
            anyRead = true;
            break;
        case BreakKind::Write:
            mark = writeMark;
            anyWrite = true;
            break;
        // Ports are chosen by mask, not by range, so they get a flag and no marks; the mask is
        // tested in Check.
        case BreakKind::PortIn: anyInput = true; break;
        case BreakKind::PortOut: anyOutput = true; break;
        case BreakKind::Interrupt: anyInterrupt = true; break;
        }
        // The counter is wider than an address: with last at 0xFFFF a 16-bit one would wrap to 0
        // and the loop would never end.
        if (mark)
            for (uint32_t address = breakpoint.first; address <= breakpoint.last; ++address)
                marks[address] |= mark;
    }
}

const Breakpoint* BreakpointSet::Check(const BreakEvent& event, const MachineView& machine,
                                       DebugLog& log) {
    const Breakpoint* stop = nullptr;
    // The loop goes on after a stop is found, so that later breakpoints hit by the same event
    // still count it and write their log lines.
    for (Breakpoint& breakpoint : list) {
        if (!Matches(breakpoint, event, machine)) continue;
        if (breakpoint.condition.Evaluate(machine) == 0) continue;
        ++breakpoint.hits;
        // With a hitCount of 3, hits 1 and 2 are only counted, and the third and every later one
        // acts.
        if (breakpoint.hits < breakpoint.hitCount) continue;
        if (breakpoint.logOnly)
            log.Write(BreakLogLine(breakpoint, event, machine));
        else if (!stop)
            stop = &breakpoint;
    }
    // Points into the list, so it holds only until breakpoints are added or removed.
    return stop;
}

// Check raises hits before calling this, so the number printed includes the present hit.
std::string BreakLogLine(const Breakpoint& breakpoint, const BreakEvent& event,
                         const MachineView& machine) {
    char registers[96];
    auto r = [&](RegisterId id) { return unsigned(machine.Register(id)); };
    std::snprintf(registers, sizeof registers,
                  "PC=%04X AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X", event.pc,
                  r(RegisterId::AF), r(RegisterId::BC), r(RegisterId::DE), r(RegisterId::HL),
                  r(RegisterId::IX), r(RegisterId::IY), r(RegisterId::SP));
    const std::string what = DescribeEvent(event);
    // An execution has no event text, so its registers follow the colon directly, without a stray
    // comma.
    return "frame " + std::to_string(machine.FrameNumber()) + " T-state " +
           std::to_string(machine.FrameTstate()) + ", breakpoint " + std::to_string(breakpoint.id) +
           " (" + DescribeBreakpoint(breakpoint) + ") hit " + std::to_string(breakpoint.hits) +
           ": " + (what.empty() ? "" : what + ", ") + registers;
}
