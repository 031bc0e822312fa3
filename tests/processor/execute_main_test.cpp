#include "cpu_fixture.h"
#include "machine/keyboard.h"
#include "sound/beeper.h"
#include "spectrum/frame_loop.h"

#include "spectrum/ports.h"
#include "support/test_platform.h"

namespace {
class ExecuteMainTest : public CpuTest {};
} // namespace

TEST_F(ExecuteMainTest, HaltRunsToTheFrameEndInFourTstateSteps) {
    struct {
        int32_t counterBefore, tstates, counterAfter;
        uint32_t refreshSteps;
    } const cases[] = {
        {-10, 12, 2, 3}, {-4, 4, 0, 1}, {-5, 8, 3, 2}, {-1, 4, 3, 1}, {-69888, 69888, 0, 17472}};
    for (const auto& c : cases) {
        Poke(0x8000, {0x76});
        cpu.pc = 0x8000;
        cpu.rLow = 0;
        frameClock.tstateCounter = c.counterBefore;
        EXPECT_EQ(StepInstruction(), c.tstates) << c.counterBefore;
        EXPECT_EQ(frameClock.tstateCounter, c.counterAfter) << c.counterBefore;
        EXPECT_EQ(cpu.rLow, c.refreshSteps) << c.counterBefore;
        EXPECT_EQ(cpu.pc, 0x8001);
    }
    // Outside the frame loop a HALT still takes its own 4 T-states.
    cpu.pc = 0x8000;
    frameClock.tstateCounter = 3;
    EXPECT_EQ(StepInstruction(), 4);
}

TEST_F(ExecuteMainTest, RelativeJumps) {
    Poke(0x8000, {0x10, 0x05}); // DJNZ with B = 1 falls through and skips e
    cpu.b = 1;
    EXPECT_EQ(StepInstruction(), 8);
    EXPECT_EQ(cpu.b, 0);
    EXPECT_EQ(cpu.pc, 0x8002);

    Poke(0x8002, {0x10, 0x80}); // B wraps to 0xFF and jumps back 128
    EXPECT_EQ(StepInstruction(), 13);
    EXPECT_EQ(cpu.b, 0xFF);
    EXPECT_EQ(cpu.pc, 0x8004 - 128);

    Poke(0x9000, {0x18, 0xFE}); // JR to itself
    cpu.pc = 0x9000;
    EXPECT_EQ(StepInstruction(), 12);
    EXPECT_EQ(cpu.pc, 0x9000);
}

TEST_F(ExecuteMainTest, CallsAndReturns) {
    Poke(0x8000, {0xCD, 0x34, 0x92});
    EXPECT_EQ(StepInstruction(), 17);
    EXPECT_EQ(cpu.pc, 0x9234);
    EXPECT_EQ(cpu.sp, 0xEFFE);
    EXPECT_EQ(ReadWord(0xEFFE), 0x8003);

    Poke(0x9234, {0xC4, 0x00, 0xA0, 0xC9}); // CALL NZ not taken with Z set; RET
    cpu.flagZ = true;
    EXPECT_EQ(StepInstruction(), 10);
    EXPECT_EQ(cpu.pc, 0x9237);
    EXPECT_EQ(StepInstruction(), 10);
    EXPECT_EQ(cpu.pc, 0x8003);
    EXPECT_EQ(cpu.sp, 0xF000);

    // The return address is pushed before the operand is read: here it overwrites it.
    cpu.sp = 0x9003;
    Poke(0x9000, {0xCD, 0x00, 0xA0});
    cpu.pc = 0x9000;
    StepInstruction();
    EXPECT_EQ(cpu.pc, 0x9003);

    Poke(0x8000, {0xEF}); // RST 28
    cpu.pc = 0x8000;
    cpu.sp = 0xF000;
    EXPECT_EQ(StepInstruction(), 11);
    EXPECT_EQ(cpu.pc, 0x0028);
    EXPECT_EQ(ReadWord(0xEFFE), 0x8001);
}

TEST_F(ExecuteMainTest, StackAndExchanges) {
    // PUSH AF; POP BC; LD BC,0x28D7 via stack: PUSH BC; POP AF; EX (SP),HL; EXX; EX AF,AF'
    Poke(0x8000, {0xF5, 0xC1, 0x01, 0xFF, 0x12, 0xC5, 0xF1, 0xE3, 0xD9, 0x08, 0xEB});
    cpu.a = 0x5A;
    SetFlagsByte(0x28);
    StepInstruction();
    StepInstruction();
    EXPECT_EQ(GetBC(), 0x5A28); // F composed with bits 5 and 3
    StepInstruction();
    StepInstruction();
    StepInstruction();
    EXPECT_EQ(cpu.a, 0x12);
    EXPECT_EQ(GetFlagsByte(), 0xFF); // POP AF sets all eight

    cpu.hl = 0x1234;
    Poke(0xEFFE, {0x78, 0x56});
    cpu.sp = 0xEFFE;
    EXPECT_EQ(StepInstruction(), 19);
    EXPECT_EQ(cpu.hl, 0x5678);
    EXPECT_EQ(ReadWord(0xEFFE), 0x1234);

    cpu.altHL = 0xAAAA;
    cpu.altBC = 0xBBBB;
    StepInstruction();
    EXPECT_EQ(cpu.hl, 0xAAAA);
    EXPECT_EQ(GetBC(), 0xBBBB);
    EXPECT_EQ(cpu.altHL, 0x5678);
    EXPECT_EQ(cpu.altBC, 0x12FF);

    cpu.altAF = 0x3400;
    StepInstruction();
    EXPECT_EQ(GetAF(), 0x3400);
    EXPECT_EQ(cpu.altAF, 0x12FF);

    cpu.de = 0x1111;
    StepInstruction();
    EXPECT_EQ(cpu.de, 0xAAAA);
    EXPECT_EQ(cpu.hl, 0x1111);
}

TEST_F(ExecuteMainTest, LoadsThroughMemoryAndHalfRegisters) {
    // LD H,(HL); LD (HL),L; LD (0x9100),HL; LD A,(0x9101); INC (HL); LD E,A
    Poke(0x8000, {0x66, 0x75, 0x22, 0x00, 0x91, 0x3A, 0x01, 0x91, 0x34, 0x5F});
    Poke(0x9042, {0x90});
    cpu.hl = 0x9042;
    StepInstruction();
    EXPECT_EQ(cpu.hl, 0x9042);
    StepInstruction();
    EXPECT_EQ(ReadByte(0x9042), 0x42);
    StepInstruction();
    EXPECT_EQ(ReadWord(0x9100), 0x9042);
    StepInstruction();
    EXPECT_EQ(cpu.a, 0x90);
    StepInstruction();
    EXPECT_EQ(ReadByte(0x9042), 0x43);
    StepInstruction();
    EXPECT_EQ(cpu.de, 0x0090);
}

TEST_F(ExecuteMainTest, XorAClearsAAndSetsZeroAndParity) {
    Poke(0x8000, {0xAF});
    cpu.a = 0x77;
    SetFlagsByte(0xFF);
    StepInstruction();
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(GetFlagsByte(), 0x44);
}

TEST_F(ExecuteMainTest, EiAndDiSetBothFlipFlops) {
    Poke(0x8000, {0xFB, 0xF3});
    StepInstruction();
    EXPECT_TRUE(cpu.iff1 && cpu.iff2);
    StepInstruction();
    EXPECT_FALSE(cpu.iff1 || cpu.iff2);
}

// With interrupts disabled no frame-end step changes the processor, so the accounting shows
// directly: the frame ends after the instruction that crosses 0, the overshoot is carried.
TEST_F(ExecuteMainTest, FrameEndsAfterTheInstructionThatUsesUpTheFrame) {
    // 17470 NOPs bring the counter to -8, then LD A,(0x9000) makes it 5.
    uint32_t address = 0x8000;
    for (int i = 0; i < 17470; ++i)
        Poke(address++, {0x00});
    Poke(address, {0x3A, 0x00, 0x90, 0x3E, 0x55});
    Poke(0x9000, {0x42});
    machineStopRequested = true;
    RunMachine();
    EXPECT_EQ(cpu.a, 0x42);
    EXPECT_EQ(cpu.pc, address + 3);
    EXPECT_EQ(frameClock.tstateCounter, 5 - 69888);
}

TEST_F(ExecuteMainTest, DiThenHaltContinuesAfterTheHaltInTheNextFrame) {
    Poke(0x8000, {0xF3, 0x76, 0x3E, 0x55});
    cpu.iff1 = cpu.iff2 = true;
    machineStopRequested = true;
    RunMachine();
    EXPECT_EQ(cpu.pc, 0x8002);
    // 4 for DI, then the HALT lands on -69888 + 69888 = 0: the frame ends exactly.
    EXPECT_EQ(frameClock.tstateCounter, -69888);
    StepInstruction();
    EXPECT_EQ(cpu.a, 0x55);
}

// Memory is zeroed, so everything up to the poked instruction is NOPs.
TEST_F(ExecuteMainTest, AcceptedInterruptIsSubtractedWithTheFrame) {
    Poke(0x8000 + 17470, {0x3A, 0x00, 0x90}); // LD A,(nn) crosses from -8 to 5
    cpu.iff1 = cpu.iff2 = true;
    cpu.im = 1;
    TestPlatform().onProcessEvents = [] { machineStopRequested = true; };
    RunMachine();
    EXPECT_EQ(TestPlatform().processEventsCalls, 1);
    EXPECT_EQ(cpu.pc, 0x0038);
    EXPECT_EQ(ReadWord(cpu.sp), 0x8000 + 17473);
    EXPECT_EQ(frameClock.tstateCounter, -69896);
}

TEST_F(ExecuteMainTest, EiEndingAFrameTakesTheInterruptAtOnce) {
    Poke(0x8000 + 17471, {0xFB}); // EI brings the counter from -4 to 0
    cpu.im = 1;
    machineStopRequested = true;
    RunMachine();
    EXPECT_EQ(cpu.pc, 0x0038);
    EXPECT_EQ(ReadWord(cpu.sp), 0x8000 + 17472);
    EXPECT_FALSE(cpu.iff1);
    StepInstruction();
    EXPECT_EQ(cpu.pc, 0x0039);
}

TEST_F(ExecuteMainTest, PortNumbersOfInAndOut) {
    // IN A,(0xFE) puts A on the high address lines: 0x7FFE selects only half-row 7.
    keyboard.rows.fill(0xFF);
    keyboard.rows[0] = 0xFD;
    keyboard.rows[7] = 0xBE;
    Poke(0x8000, {0xDB, 0xFE});
    cpu.a = 0x7F;
    SetFlagsByte(0xD7);
    EXPECT_EQ(StepInstruction(), 11);
    EXPECT_EQ(cpu.a, 0xBE);
    EXPECT_EQ(GetFlagsByte(), 0xD7);

    // OUT (0xFD),A uses n alone: with A = 0x7F it must not reach the paging port 0x7FFD.
    paging.enabled = true;
    paging.slotBank[3] = 0;
    Poke(0x8002, {0xD3, 0xFD, 0xD3, 0xFE});
    StepInstruction();
    EXPECT_EQ(paging.slotBank[3], 0);
    cpu.a = 0x12;
    beeper.level = 0;
    EXPECT_EQ(StepInstruction(), 11);
    EXPECT_EQ(beeper.level, 31);
    paging.enabled = false;
    paging.slotBank[3] = 2;
}

// A model change made while the frame end processes events governs the next frame.
TEST_F(ExecuteMainTest, FrameLengthIsReadAgainAtEveryFrameEnd) {
    Poke(0x8000, {0x76}); // HALT lands exactly on the frame end
    TestPlatform().onProcessEvents = [] {
        frameClock.tstatesPerFrame = 70908;
        machineStopRequested = true;
    };
    RunMachine();
    EXPECT_EQ(frameClock.tstateCounter, -70908);
    frameClock.tstatesPerFrame = 69888;
}

// The machine clock runs on across frame ends and counts the interrupt's T-states as time.
TEST_F(ExecuteMainTest, MachineClockRunsOnAcrossFrameEnds) {
    Poke(0x8000 + 17470, {0x3A, 0x00, 0x90}); // the frame ends 5 T-states late
    cpu.iff1 = cpu.iff2 = true;
    cpu.im = 1;
    const int64_t start = MachineTstates();
    TestPlatform().onProcessEvents = [] { machineStopRequested = true; };
    RunMachine();
    EXPECT_EQ(MachineTstates() - start, 17470 * 4 + 13 + 13);
    EXPECT_EQ(StepInstruction(), 4); // the zeroed ROM's NOP at 0x0038
    EXPECT_EQ(MachineTstates() - start, 17470 * 4 + 13 + 13 + 4);
}
