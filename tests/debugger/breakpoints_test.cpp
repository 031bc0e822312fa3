// Breakpoints: which events each kind takes, the bank and the condition that narrow it, hit
// counts, the log-only form and its line, enabling, and the marks the run loop asks first.
#include "debugger/breakpoints.h"
#include "fake_machine.h"

#include <gtest/gtest.h>

namespace {

// A last of 0 means a single address, so a range that ends at 0 cannot be asked for here. The two
// ends are passed on as given, even when last lies below first.
Breakpoint Make(BreakKind kind, uint16_t first, uint16_t last = 0) {
    Breakpoint breakpoint;
    breakpoint.kind = kind;
    breakpoint.first = first;
    breakpoint.last = last ? last : first;
    return breakpoint;
}

// Ports are matched by mask and value, so the address range stays at 0 and plays no part.
Breakpoint Port(BreakKind kind, uint16_t mask, uint16_t value) {
    Breakpoint breakpoint = Make(kind, 0);
    breakpoint.portMask = mask;
    breakpoint.portValue = value;
    return breakpoint;
}

// Parses without a label table, so the text may name registers and flags but no labels. EXPECT is
// used because gtest's ASSERT macros need a function that returns void.
Expression Condition(const char* text) {
    Expression expression;
    std::string error;
    EXPECT_TRUE(ParseExpression(text, nullptr, expression, error)) << error;
    return expression;
}

TEST(Breakpoints, EachKindTakesItsOwnEvents) {
    using K = BreakKind;
    // An event holds its kind, the address or port, the value and the PC of the instruction. A
    // port matches when port & mask equals the value: 0x12FE & 0x0001 is 0 and hits, 0x12FF leaves
    // 1 and does not. With mask 0xC002, port 0xFFFD gives 0xC000 and hits, while 0xBFFD gives
    // 0x8000. Address ranges include both ends.
    const struct {
        Breakpoint breakpoint;
        BreakEvent event;
        bool hits;
    } cases[] = {
        {Make(K::Execute, 0x8000), {K::Execute, 0x8000, 0, 0x8000}, true},
        {Make(K::Execute, 0x8000), {K::Execute, 0x8001, 0, 0x8001}, false},
        {Make(K::Execute, 0x8000), {K::Read, 0x8000, 0, 0x7000}, false},
        {Make(K::Execute, 0x8000, 0x80FF), {K::Execute, 0x80FF, 0, 0x80FF}, true},
        {Make(K::Read, 0x4000, 0x57FF), {K::Read, 0x57FF, 1, 0x8000}, true},
        {Make(K::Read, 0x4000, 0x57FF), {K::Read, 0x5800, 1, 0x8000}, false},
        {Make(K::Read, 0x4000, 0x57FF), {K::Write, 0x4000, 1, 0x8000}, false},
        {Make(K::Write, 0xFFFF), {K::Write, 0xFFFF, 1, 0x8000}, true},
        {Make(K::Write, 0x0000), {K::Write, 0x0000, 1, 0x8000}, true},
        // ports by mask and value: the ULA's 0xFE is any even port
        {Port(K::PortOut, 0x0001, 0x0000), {K::PortOut, 0x12FE, 7, 0x8000}, true},
        {Port(K::PortOut, 0x0001, 0x0000), {K::PortOut, 0x12FF, 7, 0x8000}, false},
        {Port(K::PortOut, 0x0001, 0x0000), {K::PortIn, 0x12FE, 7, 0x8000}, false},
        {Port(K::PortIn, 0xC002, 0xC000), {K::PortIn, 0xFFFD, 0, 0x8000}, true},
        {Port(K::PortIn, 0xC002, 0xC000), {K::PortIn, 0xBFFD, 0, 0x8000}, false},
        {Port(K::PortIn, 0xFFFF, 0x7FFD), {K::PortIn, 0x7FFD, 0, 0x8000}, true},
        {Make(K::Interrupt, 0), {K::Interrupt, 0x8123, 1, 0x8123}, true},
        {Make(K::Interrupt, 0), {K::Execute, 0x0038, 0, 0x0038}, false},
    };
    FakeMachine machine;
    for (const auto& c : cases) {
        // A new set for each case keeps the hit count down to this one event.
        BreakpointSet set;
        DebugLog log;
        const int id = set.Add(c.breakpoint);
        // Check returns the breakpoint to stop at, or null to go on. It counts the hit itself,
        // which the lines below read back through the id.
        const Breakpoint* stop = set.Check(c.event, machine, log);
        EXPECT_EQ(stop != nullptr, c.hits)
            << DescribeBreakpoint(c.breakpoint) << " / " << DescribeEvent(c.event);
        EXPECT_EQ(set.Find(id)->hits, c.hits ? 1u : 0u);
        EXPECT_TRUE(log.Empty());
    }
}

TEST(Breakpoints, BankConditionConditionAndHitCountNarrowThem) {
    FakeMachine machine;
    BreakpointSet set;
    DebugLog log;
    Breakpoint inBank = Make(BreakKind::Execute, 0xC000);
    inBank.bank = 3;
    const int bankId = set.Add(inBank);
    const BreakEvent atC000{BreakKind::Execute, 0xC000, 0, 0xC000};
    EXPECT_EQ(set.Check(atC000, machine, log), nullptr) << "bank 0 is paged at 0xC000";
    // Slot 3 is the 16K from 0xC000 up. With bank 3 paged there, the same event that was passed
    // over now stops.
    machine.slots[3] = 3;
    ASSERT_NE(set.Check(atC000, machine, log), nullptr);
    EXPECT_EQ(set.Check(atC000, machine, log)->id, bankId);
    set.Clear();

    Breakpoint conditional = Make(BreakKind::Write, 0x5C3A);
    // A is the high byte of AF, so 0x1000 makes the first half true. The second half reads the
    // machine's memory and not the value being written: the event carries 0x10, yet the condition
    // fails while the byte at 0x5C3A is 0.
    conditional.condition = Condition("A == 0x10 && (0x5C3A) != 0");
    conditional.hitCount = 3;
    const int id = set.Add(conditional);
    const BreakEvent write{BreakKind::Write, 0x5C3A, 0x10, 0x8000};
    machine.Set(RegisterId::AF, 0x1000);
    machine.memory[0x5C3A] = 0;
    EXPECT_EQ(set.Check(write, machine, log), nullptr);
    EXPECT_EQ(set.Find(id)->hits, 0u) << "a hit counts only while the condition holds";
    machine.memory[0x5C3A] = 1;
    EXPECT_EQ(set.Check(write, machine, log), nullptr);
    EXPECT_EQ(set.Check(write, machine, log), nullptr);
    EXPECT_NE(set.Check(write, machine, log), nullptr) << "the third hit stops";
    EXPECT_NE(set.Check(write, machine, log), nullptr) << "and every one after it";
    EXPECT_EQ(set.Find(id)->hits, 4u);
    set.ResetHits();
    EXPECT_EQ(set.Find(id)->hits, 0u);
    // The count is back at 0, so this write is the first of three again and does not stop.
    EXPECT_EQ(set.Check(write, machine, log), nullptr);

    // Editing keeps the id and counts afresh.
    Breakpoint edited = *set.Find(id);
    // The copy carries the id and a count of 1 from the check just above; Replace has to set that
    // count back to 0. With a hitCount of 0 the very first match stops.
    edited.hitCount = 0;
    ASSERT_TRUE(set.Replace(edited));
    EXPECT_EQ(set.Find(id)->hits, 0u);
    EXPECT_NE(set.Check(write, machine, log), nullptr);
    EXPECT_TRUE(log.Empty());
}

TEST(Breakpoints, LogOnlyWritesALineAndGoesOn) {
    FakeMachine machine;
    machine.frame = 12;
    machine.tstate = 3456;
    machine.Set(RegisterId::AF, 0x1044);
    machine.Set(RegisterId::HL, 0x4001);
    machine.Set(RegisterId::SP, 0xFF40);
    BreakpointSet set;
    DebugLog log;
    // Both breakpoints cover 0x4001, but only this one covers 0x4002. The first write must
    // therefore log a line and stop at the other breakpoint, and the second must log a line and go
    // on.
    Breakpoint logged = Make(BreakKind::Write, 0x4000, 0x57FF);
    logged.logOnly = true;
    logged.condition = Condition("A == 0x10");
    set.Add(logged);
    const int stopId = set.Add(Make(BreakKind::Write, 0x4001));

    const Breakpoint* stop = set.Check({BreakKind::Write, 0x4001, 0x3C, 0x8005}, machine, log);
    ASSERT_NE(stop, nullptr) << "another breakpoint on the same write still stops";
    EXPECT_EQ(stop->id, stopId);
    EXPECT_EQ(set.Check({BreakKind::Write, 0x4002, 0x3D, 0x8005}, machine, log), nullptr);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    // PC=8005 comes from the event, since the test never sets the machine's PC; the other
    // registers are read from the machine. The value after the address is also the event's, 0x3C.
    EXPECT_EQ(lines[0], "frame 12 T-state 3456, breakpoint 1 (write 0x4000-0x57FF if A == 0x10) "
                        "hit 1: 0x4001 = 0x3C, PC=8005 AF=1044 BC=0000 DE=0000 HL=4001 "
                        "IX=0000 IY=0000 SP=FF40");
    EXPECT_TRUE(lines[1].find("hit 2: 0x4002 = 0x3D") != std::string::npos) << lines[1];
    // Take hands over the lines and empties the log, so each line is fetched once.
    EXPECT_TRUE(log.Empty());
}

TEST(Breakpoints, MarksFollowTheSet) {
    BreakpointSet set;
    EXPECT_FALSE(set.Armed());
    const int execute = set.Add(Make(BreakKind::Execute, 0x8000));
    // The marks must cover 0x4000 to 0x57FF with both ends included, whichever end comes first.
    const int read = set.Add(Make(BreakKind::Read, 0x57FF, 0x4000)); // given backwards
    set.Add(Port(BreakKind::PortOut, 0x00FF, 0x00FE));
    EXPECT_TRUE(set.Armed());
    EXPECT_TRUE(set.MayExecute(0x8000));
    EXPECT_FALSE(set.MayExecute(0x8001));
    EXPECT_TRUE(set.MayRead(0x4000) && set.MayRead(0x57FF) && !set.MayRead(0x5800));
    // The address lies inside the read range, so this shows that reads and writes are marked
    // apart.
    EXPECT_FALSE(set.MayWrite(0x4000));
    EXPECT_TRUE(set.WatchesReads() && set.WatchesOutput());
    EXPECT_FALSE(set.WatchesWrites() || set.WatchesInput() || set.WatchesInterrupts());

    // Disabling takes the marks away at once while the breakpoint stays in the set.
    set.SetEnabled(read, false);
    EXPECT_FALSE(set.MayRead(0x4000) || set.WatchesReads());
    set.Remove(read);
    set.Clear();
    EXPECT_FALSE(set.Armed() || set.MayExecute(0x8000));

    // Clear empties the set but does not start the numbering again, so an id held from before
    // cannot come to mean another breakpoint.
    const int toggled = set.ToggleExecution(0x1234);
    EXPECT_NE(toggled, execute) << "ids are never given twice";
    EXPECT_EQ(set.ExecutionAt(0x1234)->id, toggled);
    EXPECT_TRUE(set.MayExecute(0x1234));
    // Toggling an address that already has an execution breakpoint removes it and returns 0, which
    // is therefore no breakpoint's id.
    EXPECT_EQ(set.ToggleExecution(0x1234), 0);
    EXPECT_EQ(set.ExecutionAt(0x1234), nullptr);
    EXPECT_FALSE(set.Armed());

    set.SetEnabled(set.Add(Make(BreakKind::Interrupt, 0)), false);
    EXPECT_FALSE(set.Armed()) << "a disabled breakpoint does not slow the machine";
}

TEST(Breakpoints, Descriptions) {
    Breakpoint inBank = Make(BreakKind::Execute, 0xC000);
    // Bank 9 is a ROM and is told as ROM 1, so the bank number is not printed as it stands.
    inBank.bank = 9;
    Breakpoint conditional = Make(BreakKind::Read, 0x4000, 0x57FF);
    conditional.condition = Condition("HL >= 0x8000");
    // A port value is shown after masking: 0x12FE & 0x00FF is printed as 0x00FE. With a full mask
    // the text shortens to the plain port number.
    const struct {
        Breakpoint breakpoint;
        const char* text;
    } cases[] = {
        {Make(BreakKind::Execute, 0x8000), "execute 0x8000"},
        {inBank, "execute 0xC000 in ROM 1"},
        {conditional, "read 0x4000-0x57FF if HL >= 0x8000"},
        {Make(BreakKind::Write, 0x5C3A), "write 0x5C3A"},
        {Port(BreakKind::PortIn, 0x00FF, 0x12FE), "in (port & 0x00FF) == 0x00FE"},
        {Port(BreakKind::PortOut, 0xFFFF, 0x7FFD), "out port 0x7FFD"},
        {Make(BreakKind::Interrupt, 0), "interrupt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeBreakpoint(c.breakpoint), c.text);
}

TEST(DebugLog, KeepsTheNewestLinesAndCountsTheRest) {
    DebugLog log;
    for (size_t i = 0; i < DebugLog::limit + 5; ++i)
        log.Write("line " + std::to_string(i));
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), DebugLog::limit + 1);
    EXPECT_EQ(lines.front(), "(5 earlier lines dropped)");
    EXPECT_EQ(lines[1], "line 5");
    EXPECT_EQ(lines.back(), "line " + std::to_string(DebugLog::limit + 4));
    // The dropped count is cleared along with the lines; otherwise a second Take would still give
    // the notice.
    EXPECT_TRUE(log.Take().empty());
}

} // namespace
