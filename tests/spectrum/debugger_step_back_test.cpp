// Stepping back, in both timing modes: the machine one instruction back, over a frame's start
// and to a frame's start is exactly the machine a fresh run reaches at the same point, with
// the changes made while it stood still kept in its history, and the picture of that moment
// shown.
#include "debugger_fixture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// 8000 DI or EI; LD SP,0xFF00
// 8004 frame: LD HL,0x4000
// 8007 loop: LD A,(HL); INC A; LD (HL),A; OUT (0xFE),A; INC HL; LD A,H; CP 0x58; JR NZ,loop
// 8012 JR frame
void PutScreenWriter(bool interrupts) {
    Put(0x8000, {uint8_t(interrupts ? 0xFB : 0xF3),
                 0x31,
                 0x00,
                 0xFF,
                 0x21,
                 0x00,
                 0x40,
                 0x7E,
                 0x3C,
                 0x77,
                 0xD3,
                 0xFE,
                 0x23,
                 0x7C,
                 0xFE,
                 0x58,
                 0x20,
                 0xF5,
                 0x18,
                 0xF0});
    cpu.pc = 0x8000;
    cpu.im = 1;
}

std::unique_ptr<Machine> Captured() {
    auto machine = std::make_unique<Machine>();
    Capture(*machine);
    return machine;
}

Breakpoint Execute(uint16_t address, uint32_t hitCount) {
    Breakpoint breakpoint;
    breakpoint.first = breakpoint.last = address;
    breakpoint.hitCount = hitCount;
    return breakpoint;
}

class StepBackTest : public DebuggerBothModesTest {
  protected:
    // A run from start that stops on the hits-th execution of address (in its third frame).
    void RunToHit(uint16_t address, uint32_t hits) {
        Restore(*start);
        ForgetDebugging();
        machineDebugger.Session().breakpoints.Add(Execute(address, hits));
        ASSERT_TRUE(RunUntilStopped());
        machineDebugger.Session().breakpoints.Clear();
    }
    // How often the instruction at address runs, in a run from start, before the point where
    // the machine stands in the value (told by the frame and T-state of each run in the log).
    uint32_t RunsBefore(uint16_t address, const Machine& point) {
        const uint64_t frame = uint32_t(point.frameClock.frameCounter);
        const uint32_t tstate =
            uint32_t(point.frameClock.tstateCounter + point.frameClock.tstatesPerFrame);
        Restore(*start);
        ForgetDebugging();
        Breakpoint logged = Execute(address, 0);
        logged.logOnly = true;
        machineDebugger.Session().breakpoints.Add(logged);
        EXPECT_FALSE(RunUntilStopped(5));
        uint32_t runs = 0;
        for (const std::string& line : machineDebugger.Session().log.Take()) {
            unsigned long long lineFrame = 0;
            unsigned lineTstate = 0;
            if (std::sscanf(line.c_str(), "frame %llu T-state %u", &lineFrame, &lineTstate) == 2 &&
                (lineFrame < frame || (lineFrame == frame && lineTstate < tstate)))
                ++runs;
        }
        return runs;
    }
    // The machine a fresh run from start reaches just before the hits-th run of address.
    std::unique_ptr<Machine> FreshRunTo(uint16_t address, uint32_t hits) {
        RunToHit(address, hits);
        return Captured();
    }

    void Begin(bool interrupts) {
        PutScreenWriter(interrupts);
        // Black ink on white paper, so that what the program writes shows.
        std::memset(&memory.banks[paging.screenBank][0x1800], 0x38, 768);
        start = Captured();
    }

    std::unique_ptr<Machine> start;
};

// A stop well into the third frame, on the instruction after the screen write.
constexpr uint16_t stopAt = 0x800A;
constexpr uint32_t stopHit = 2900;

TEST_P(StepBackTest, BackIsWhereAFreshRunComesTo) {
    Begin(true);
    RunToHit(stopAt, stopHit);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(machineDebugger.CanStepBack());
        machineDebugger.StepBack();
    }
    EXPECT_EQ(machineDebugger.StopReason(), "Stepped back");
    const auto back = Captured();
    const uint16_t pc = cpu.pc;
    const uint32_t runs = RunsBefore(pc, *back);
    ASSERT_GT(runs, 1000u);
    EXPECT_TRUE(*FreshRunTo(pc, runs + 1) == *back);
}

TEST_P(StepBackTest, BackOverTheStartOfAFrame) {
    Begin(false);
    RunToHit(stopAt, stopHit);
    ASSERT_TRUE(Then([] { machineDebugger.StepFrame(); }));
    const auto atFrameStart = Captured();
    machineDebugger.StepBack();
    const auto back = Captured();
    const std::vector<uint8_t> shownBack = TestPlatform().picture;
    const uint16_t pc = cpu.pc;
    EXPECT_GT(machineDebugger.FrameTstate(), 69000u) << "the frame before, at its end";

    // Forward again to the same place...
    ASSERT_TRUE(Then([] { machineDebugger.StepInto(); }));
    EXPECT_TRUE(*Captured() == *atFrameStart);
    // ... from where a fresh run comes to the last instruction of the frame before.
    const uint32_t runs = RunsBefore(pc, *back);
    EXPECT_TRUE(*FreshRunTo(pc, runs + 1) == *back);
    // The picture shown is the machine's of that moment, not the latest: the last frame's in
    // the simplified mode, in exact timing the frame the ULA is drawing.
    if (GetParam())
        EXPECT_EQ(shownBack, std::vector<uint8_t>(back->ula.frame.begin(), back->ula.frame.end()));
    else
        EXPECT_EQ(shownBack, TestPlatform().picture);
}

TEST_P(StepBackTest, BackToTheFrameStartAndWhatWasChangedMeanwhile) {
    Begin(true);
    RunToHit(stopAt, stopHit);
    const uint64_t frame = machineDebugger.FrameNumber();
    machineDebugger.StepBackFrame();
    EXPECT_EQ(machineDebugger.FrameNumber(), frame);
    EXPECT_LT(machineDebugger.FrameTstate(), 40u);
    machineDebugger.StepBackFrame();
    EXPECT_EQ(machineDebugger.FrameNumber(), frame - 1);

    // A register changed while stopped is part of the run stepped back through.
    RunToHit(stopAt, stopHit);
    machineDebugger.SetRegister(RegisterId::IX, 0x1234);
    ASSERT_TRUE(Then([] { machineDebugger.StepInto(); }));
    ASSERT_TRUE(Then([] { machineDebugger.StepInto(); }));
    machineDebugger.StepBack();
    EXPECT_EQ(cpu.pc, stopAt + 2);
    EXPECT_EQ(cpu.ix, 0x1234);
    machineDebugger.StepBack();
    machineDebugger.StepBack();
    EXPECT_EQ(cpu.ix, 0) << "before the change";
}

INSTANTIATE_TEST_SUITE_P(Modes, StepBackTest, ::testing::Bool(), ModeName);

} // namespace
