// Breakpoints of every kind on the running machine, in both timing modes: where each stops
// and why, conditions, hit counts, disabled and log-only ones, and that the machine's own
// fetches are no memory reads.
#include "debugger_fixture.h"

#include <string>
#include <vector>

namespace {

// 8000 DI; LD HL,0x9000
// 8004 loop: LD A,(HL); INC A; LD (HL),A; IN A,(0xFE); LD A,5; OUT (0xFE),A; JR loop
void PutLoop() {
    Put(0x8000,
        {0xF3, 0x21, 0x00, 0x90, 0x7E, 0x3C, 0x77, 0xDB, 0xFE, 0x3E, 0x05, 0xD3, 0xFE, 0x18, 0xF5});
    cpu.pc = 0x8000;
}

Breakpoint Execute(uint16_t address, int bank = -1) {
    Breakpoint breakpoint;
    breakpoint.first = breakpoint.last = address;
    breakpoint.bank = bank;
    return breakpoint;
}

Breakpoint Memory(BreakKind kind, uint16_t first, uint16_t last) {
    Breakpoint breakpoint;
    breakpoint.kind = kind;
    breakpoint.first = first;
    breakpoint.last = last;
    return breakpoint;
}

Breakpoint Port(BreakKind kind, uint16_t mask, uint16_t value) {
    Breakpoint breakpoint;
    breakpoint.kind = kind;
    breakpoint.portMask = mask;
    breakpoint.portValue = value;
    return breakpoint;
}

Breakpoint If(Breakpoint breakpoint, const char* condition) {
    std::string error;
    EXPECT_TRUE(ParseExpression(condition, nullptr, breakpoint.condition, error)) << error;
    return breakpoint;
}

class BreakpointTest : public DebuggerBothModesTest {};

TEST_P(BreakpointTest, EachKindStopsAfterWhatItWaitsFor) {
    const struct {
        Breakpoint breakpoint;
        uint16_t pc;        // where the machine stands once stopped
        uint8_t counter;    // the byte at 0x9000 by then
        std::string reason; // or how it starts
    } cases[] = {
        {Execute(0x8005), 0x8005, 0, "Breakpoint 1 (execute 0x8005)"},
        {Execute(0x8005, 1), 0x8005, 0, "Breakpoint 1 (execute 0x8005 in RAM 1)"},
        {Memory(BreakKind::Read, 0x9000, 0x9000), 0x8005, 0,
         "Breakpoint 1 (read 0x9000): 0x9000 = 0x00 at PC 0x8004"},
        {Memory(BreakKind::Write, 0x8FFF, 0x9001), 0x8007, 1,
         "Breakpoint 1 (write 0x8FFF-0x9001): 0x9000 = 0x01 at PC 0x8006"},
        // What the port gives depends on the tape's level (EAR).
        {Port(BreakKind::PortIn, 0xFFFF, 0x01FE), 0x8009, 1,
         "Breakpoint 1 (in port 0x01FE): port 0x01FE = 0x"},
        {Port(BreakKind::PortOut, 0x00FF, 0x00FE), 0x800D, 1,
         "Breakpoint 1 (out (port & 0x00FF) == 0x00FE): port 0x"},
        {If(Execute(0x8005), "A == 3 && (0x9000) == 3"), 0x8005, 3,
         "Breakpoint 1 (execute 0x8005 if A == 3 && (0x9000) == 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUp();
        PutLoop();
        machineDebugger.Session().breakpoints.Add(c.breakpoint);
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_EQ(cpu.pc, c.pc);
        EXPECT_EQ(At(0x9000), c.counter);
        EXPECT_EQ(machineDebugger.StopReason().substr(0, c.reason.size()), c.reason);
    }
}

TEST_P(BreakpointTest, HitCountsDisabledAndLogOnly) {
    PutLoop();
    BreakpointSet& breakpoints = machineDebugger.Session().breakpoints;
    Breakpoint third = Execute(0x8006);
    third.hitCount = 3;
    const int stopping = breakpoints.Add(third);
    Breakpoint logged = Memory(BreakKind::Write, 0x9000, 0x9000);
    logged.logOnly = true;
    breakpoints.Add(logged);
    Breakpoint off = Execute(0x8004);
    off.enabled = false;
    breakpoints.Add(off);

    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(cpu.pc, 0x8006);
    EXPECT_EQ(cpu.a, 3) << "stopped on the third pass";
    EXPECT_EQ(breakpoints.Find(stopping)->hits, 3u);
    const std::vector<std::string> lines = machineDebugger.Session().log.Take();
    ASSERT_EQ(lines.size(), 2u) << "a line for each of the two writes so far";
    EXPECT_NE(lines[1].find("breakpoint 2 (write 0x9000) hit 2: 0x9000 = 0x02, PC=8006"),
              std::string::npos)
        << lines[1];
    // Going on from a breakpoint does not hit it again at once.
    ASSERT_TRUE(Then([] { machineDebugger.Continue(); }));
    EXPECT_EQ(cpu.a, 4);
}

TEST_P(BreakpointTest, CodeFetchesAreNoReads) {
    PutLoop();
    machineDebugger.Session().breakpoints.Add(Memory(BreakKind::Read, 0x8000, 0x80FF));
    EXPECT_FALSE(RunUntilStopped(3));
}

TEST_P(BreakpointTest, InterruptAcceptanceStopsInTheRoutine) {
    // EI; loop: INC HL; JR loop
    Put(0x8000, {0xED, 0x56, 0xFB, 0x23, 0x18, 0xFD});
    cpu.pc = 0x8000;
    Breakpoint accepted;
    accepted.kind = BreakKind::Interrupt;
    machineDebugger.Session().breakpoints.Add(accepted);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(cpu.pc, 0x0038);
    const uint16_t returnTo = uint16_t(At(cpu.sp) | At(uint16_t(cpu.sp + 1)) << 8);
    EXPECT_TRUE(returnTo == 0x8003 || returnTo == 0x8004) << returnTo;
    EXPECT_EQ(machineDebugger.StopReason().rfind("Breakpoint 1 (interrupt): IM 1 at PC 0x800", 0),
              0u)
        << machineDebugger.StopReason();
}

TEST_P(BreakpointTest, TheInterruptsPushIsAWrite) {
    // LD SP,0xFF00; IM 1; EI; loop: INC HL; JR loop
    Put(0x8000, {0x31, 0x00, 0xFF, 0xED, 0x56, 0xFB, 0x23, 0x18, 0xFD});
    cpu.pc = 0x8000;
    machineDebugger.Session().breakpoints.Add(Memory(BreakKind::Write, 0xFEFE, 0xFEFF));
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(cpu.pc, 0x0038);
    EXPECT_EQ(machineDebugger.StopReason().rfind("Breakpoint 1 (write 0xFEFE-0xFEFF): 0xFEF", 0),
              0u)
        << machineDebugger.StopReason();
}

INSTANTIATE_TEST_SUITE_P(Modes, BreakpointTest, ::testing::Bool(), ModeName);

} // namespace
