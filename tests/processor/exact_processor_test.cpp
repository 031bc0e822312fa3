// The processor in exact-hardware mode: the flags and MEMPTR the real chip leaves, the order of
// its bus cycles, the interrupt, and contention applied cycle by cycle.
#include "cpu_fixture.h"
#include "exact_mode.h"
#include "machine/keyboard.h"
#include "snapshots/snapshot_registers.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/ports.h"
#include "support/test_platform.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Steps the processor with exact mode on. The table loops below call SetUp again before each case,
// so what the exact core carries from one instruction to the next is wiped per case, not just per
// test.
class ExactProcessorTest : public CpuTest {
  protected:
    void SetUp() override {
        CpuTest::SetUp();
        // Drops the MEMPTR, Q, halted and EI state and the contention tables left by the case
        // before. It does not touch hardware.exact, which the member below switched on before
        // SetUp first ran.
        ExactModeScope::Clear();
    }
    // Takes code held in a vector, as the tables below store it, and writes it byte by byte. The
    // address is 16 bits wide, so it wraps from 0xFFFF to 0.
    static void Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes)
            Machine48KTest::Poke(address++, {byte});
    }
    using CpuTest::Poke;
    // Lives as long as the fixture object, so the simplified machine comes back after TearDown
    // even when a test stops at a failed assertion.
    ExactModeScope exact;
};

// One instruction from a start state to an end state. The code goes at PC as the start
// function leaves it; -1 skips a check.
struct Case {
    const char* name;
    std::vector<uint8_t> code;
    // Runs before the code is written, so it may move PC. The repeating block cases use 0x6800
    // because its high byte, 0x68, has bits 5 and 3 both set, which shows up as 0x28 in F.
    std::function<void()> start;
    // Checked twice: against the value the step returns and against the advance of the frame's
    // counter.
    int32_t tstates;
    int32_t pc;
    // Wider than the register, so that -1 lies outside every real flags byte.
    int32_t f;
    int32_t wz;
    std::function<void()> check;
};

const std::vector<Case>& Cases() {
    // Built on the first call and shared afterwards. The lambdas capture nothing and act on the
    // global machine when the test runs them.
    static const std::vector<Case> cases = {
        {"BIT 0,(HL): bits 5 and 3 from MEMPTR",
         {0xCB, 0x46},
         [] {
             cpu.hl = 0x9000;
             WriteByte(0x9000, 0x01);
             // The byte read, 0x01, has bits 5 and 3 clear, so the 0x28 in F can come only from
             // MEMPTR's high byte. H adds 0x10, giving 0x38.
             cpu.wz = 0x2800;
         },
         12,
         0x8002,
         0x38,
         0x2800,
         nullptr},
        {"BIT 7,(IX+d): bits 5 and 3 from the address",
         {0xDD, 0xCB, 0x10, 0x7E},
         [] { cpu.ix = 0x27F0; },
         20,
         0x8004,
         0x7C,
         0x2800,
         nullptr},
        {"SCF after no flag change: bits 5 and 3 kept from F",
         {0x37},
         [] {
             SetFlagsByte(0x28);
             // Zero stands for an instruction before that left F alone. Bits 5 and 3 are then
             // those of F ORed with A: 0x28 stays and carry makes 0x29.
             cpu.q = 0;
         },
         4,
         0x8001,
         0x29,
         -1,
         nullptr},
        {"SCF after a flag change: bits 5 and 3 from A",
         {0x37},
         [] {
             SetFlagsByte(0x28);
             // Equal to F, as after an instruction that wrote it. The old bits 5 and 3 cancel out
             // and only A's 0x08 gets through, so F ends as 0x08 plus carry.
             cpu.q = 0x28;
             cpu.a = 0x08;
         },
         4,
         0x8001,
         0x09,
         -1,
         nullptr},
        {"CCF: bits 5 and 3 from F or A, H the old carry",
         {0x3F},
         [] {
             // Q is still 0 from SetUp, so F's 0x08 and A's 0x20 both come through. The old carry
             // moves to H, 0x10, and carry itself clears: 0x38.
             SetFlagsByte(0x09);
             cpu.a = 0x20;
         },
         4,
         0x8001,
         0x38,
         -1,
         nullptr},
        {"LDI: bits 5 and 3 are bits 1 and 3 of A plus the byte",
         {0xED, 0xA0},
         [] {
             // A plus the byte is 0x2A. Its bit 3 gives 0x08 and its bit 1 goes to bit 5 as 0x20;
             // P/V, 0x04, is set because BC is still 1.
             cpu.a = 0x20;
             cpu.hl = 0x9000;
             cpu.de = 0xA000;
             SetBC(2);
             WriteByte(0x9000, 0x0A);
         },
         16,
         0x8002,
         0x2C,
         -1,
         [] {
             EXPECT_EQ(ReadByte(0xA000), 0x0A);
             EXPECT_EQ(GetBC(), 1);
         }},
        {"LDIR repeating: bits 5 and 3 from PC, MEMPTR PC + 1",
         {0xED, 0xB0},
         [] {
             cpu.pc = 0x6800;
             cpu.hl = 0x9000;
             cpu.de = 0xA000;
             // BC drops to 1, so the instruction repeats: PC goes back to 0x6800 and P/V is set. F
             // is 0x28 from PC's high byte plus 0x04.
             SetBC(2);
         },
         21,
         0x6800,
         0x2C,
         0x6801,
         [] { EXPECT_EQ(cpu.hl, 0x9001); }},
        {"LDIR last step",
         {0xED, 0xB0},
         [] {
             cpu.pc = 0x6800;
             cpu.hl = 0x9000;
             cpu.de = 0xA000;
             // BC reaches 0, so PC moves on and P/V clears. Bits 5 and 3 come from A plus the byte
             // again, not from PC, though the address is the same as above.
             SetBC(1);
         },
         16,
         0x6802,
         0x00,
         -1,
         nullptr},
        {"CPI: bits 5 and 3 from A - byte - H, MEMPTR + 1",
         {0xED, 0xA1},
         [] {
             // 0x10 - 0x01 is 0x0F with a half borrow, and taking off H leaves 0x0E. Bits 3 and 1
             // of that give 0x28; H and N add 0x12, and P/V is clear as BC reaches 0.
             cpu.a = 0x10;
             cpu.hl = 0x9000;
             SetBC(1);
             WriteByte(0x9000, 0x01);
             cpu.wz = 0x1234;
         },
         16,
         0x8002,
         0x3A,
         0x1235,
         nullptr},
        {"CPDR repeating: bits 5 and 3 from PC",
         {0xED, 0xB9},
         [] {
             // The compare is that of the CPI case, but BC is left at 1, so P/V is set and PC
             // supplies the 0x28: 0x28 + 0x10 + 0x04 + 0x02 = 0x3E.
             cpu.pc = 0x6800;
             cpu.a = 0x10;
             cpu.hl = 0x9000;
             SetBC(2);
             WriteByte(0x9000, 0x01);
         },
         21,
         0x6800,
         0x3E,
         0x6801,
         [] { EXPECT_EQ(cpu.hl, 0x8FFF); }},
        {"OUTI: N from the byte, H, C and P/V from byte + L",
         {0xED, 0xA3},
         [] {
             // L counts after its increment: 0x80 + 0x01 = 0x81, no carry. Its low three bits XOR
             // the new B, 1 ^ 1 = 0, have even parity, so P/V joins N for 0x06. MEMPTR is the
             // decremented BC, 0x0111, plus 1.
             cpu.hl = 0x9000;
             SetBC(0x0211);
             WriteByte(0x9000, 0x80);
         },
         16,
         0x8002,
         0x06,
         0x0112,
         [] { EXPECT_EQ(cpu.b, 1); }},
        {"OTIR repeating with carry: P/V and H from B - 1",
         {0xED, 0xB3},
         [] {
             cpu.pc = 0x6800;
             // 0xF0 + 0x11 carries. P/V starts set, as 1 ^ 2 = 3 has even parity, and the odd
             // parity of B - 1 = 1 flips it off. H clears because the low nibble of B, 2, is not
             // 0. What is left is 0x28, N and C.
             cpu.hl = 0x9010;
             SetBC(0x0311);
             WriteByte(0x9010, 0xF0);
         },
         21,
         0x6800,
         0x2B,
         0x0212,
         nullptr},
        {"OTIR repeating without carry: P/V from B",
         {0xED, 0xB3},
         [] {
             cpu.pc = 0x6800;
             cpu.hl = 0x9000;
             SetBC(0x0311);
             // 0x10 + 0x01 does not carry, so H stays clear. P/V starts set from 1 ^ 2 = 3 and the
             // odd parity of B = 2 turns it off, leaving the 0x28 from PC.
             WriteByte(0x9000, 0x10);
         },
         21,
         0x6800,
         0x28,
         0x0212,
         nullptr},
        {"OTDR repeating with carry, byte below 0x80: H and P/V from B + 1",
         {0xED, 0xBB},
         [] {
             cpu.pc = 0x6800;
             // L becomes 0xEF, and 0xEF + 0x7F carries. B becomes 0x0F, whose low nibble would
             // overflow on adding 1, so H is set; P/V stays set, as the low three bits of 0x10 are
             // 0. MEMPTR is the decremented BC minus 1.
             cpu.hl = 0x90F0;
             SetBC(0x1011);
             WriteByte(0x90F0, 0x7F);
         },
         21,
         0x6800,
         0x3D,
         0x0F10,
         [] { EXPECT_EQ(cpu.hl, 0x90EF); }},
        // The keyboard port with no key down reads bit 7 and the low three bits set.
        {"INIR repeating with carry",
         {0xED, 0xB2},
         [] {
             cpu.pc = 0x6800;
             cpu.hl = 0x9000;
             // The sum is the byte plus C + 1, here 0xFF, which carries. MEMPTR is BC + 1 taken
             // before B is decremented, hence 0x02FF, where the output forms take it afterwards.
             SetBC(0x02FE);
             keyboard.rows.fill(0xFF);
         },
         21,
         0x6800,
         0x2B,
         0x02FF,
         [] { EXPECT_EQ(cpu.hl, 0x9001); }},
        {"IND: carry from byte + C - 1, MEMPTR BC - 1",
         {0xED, 0xAA},
         [] {
             cpu.hl = 0x9000;
             // B reaches 0, which sets Z. The byte plus 0xFD carries, setting H and C, and bit 7
             // of the byte sets N: 0x40 + 0x11 + 0x02 = 0x53. P/V is clear because the low three
             // bits of the sum are 4, an odd parity.
             SetBC(0x01FE);
             keyboard.rows.fill(0xFF);
         },
         16,
         0x8002,
         0x53,
         0x01FD,
         [] { EXPECT_EQ(cpu.hl, 0x8FFF); }},
        {"INC IXh in 8 T-states",
         {0xDD, 0x24},
         [] { cpu.ix = 0x12FF; },
         8,
         0x8002,
         0x00,
         -1,
         [] { EXPECT_EQ(cpu.ix, 0x13FF); }},
        {"ADD A,IYl in 8 T-states",
         {0xFD, 0x85},
         [] {
             cpu.a = 1;
             cpu.iy = 0x0002;
         },
         8,
         0x8002,
         0x00,
         -1,
         [] { EXPECT_EQ(cpu.a, 3); }},
        {"CALL reads its operand before the push overwrites it",
         {0xCD, 0x34, 0x12},
         [] { cpu.sp = 0x8003; },
         17,
         0x1234,
         -1,
         0x1234,
         [] { EXPECT_EQ(ReadByte(0x8001), 0x03); }},
        {"CALL NZ not taken reads the operand into MEMPTR",
         {0xC4, 0x34, 0x12},
         [] { SetFlagsByte(0x40); },
         10,
         0x8003,
         0x40,
         0x1234,
         nullptr},
        {"DD before CP n runs it after 4 T-states",
         {0xDD, 0xFE, 0x05},
         [] { cpu.a = 5; },
         11,
         0x8003,
         0x42,
         -1,
         [] { EXPECT_EQ(cpu.rLow, 2u); }},
        {"DD before EX DE,HL leaves IX alone",
         {0xDD, 0xEB},
         [] {
             // Three different values, so that a swap with the wrong pair shows.
             cpu.hl = 0x1111;
             cpu.de = 0x2222;
             cpu.ix = 0x3333;
         },
         8,
         0x8002,
         -1,
         -1,
         [] {
             EXPECT_EQ(cpu.hl, 0x2222);
             EXPECT_EQ(cpu.ix, 0x3333);
         }},
        {"HALT fetches itself again",
         {0x76},
         nullptr,
         4,
         0x8000,
         -1,
         -1,
         [] {
             // PC stays on the HALT while it waits, yet the fetch still counts in R.
             EXPECT_EQ(cpu.rLow, 1u);
             EXPECT_TRUE(cpu.halted);
         }},
        {"LD A,(nn): MEMPTR nn + 1", {0x3A, 0xFF, 0x90}, nullptr, 13, 0x8003, -1, 0x9100, nullptr},
        {"LD (BC),A: MEMPTR A and the low byte of BC + 1",
         {0x02},
         [] {
             cpu.a = 0x56;
             // The low byte 0xFF wraps to 0x00 without carrying into the high byte, which is A:
             // 0x56 and 0x00 make 0x5600.
             SetBC(0x90FF);
         },
         7,
         0x8001,
         -1,
         0x5600,
         nullptr},
        {"ADD HL,BC: MEMPTR HL + 1",
         {0x09},
         [] { cpu.hl = 0x1FFF; },
         11,
         0x8001,
         -1,
         0x2000,
         nullptr},
        {"JR: MEMPTR the destination", {0x18, 0xFE}, nullptr, 12, 0x8000, -1, 0x8000, nullptr},
        {"EX (SP),HL: MEMPTR the new HL",
         {0xE3},
         [] {
             cpu.sp = 0x9000;
             WriteByte(0x9000, 0x34);
             WriteByte(0x9001, 0x12);
             cpu.hl = 0x5678;
         },
         19,
         0x8001,
         -1,
         0x1234,
         [] { EXPECT_EQ(ReadByte(0x9001), 0x56); }},
        {"OUT (n),A: MEMPTR A and n + 1, wrapping in the low byte",
         {0xD3, 0xFF},
         [] { cpu.a = 0x12; },
         11,
         0x8002,
         -1,
         0x1200,
         nullptr},
        {"IN A,(n): MEMPTR A * 256 + n + 1",
         {0xDB, 0xFF},
         [] { cpu.a = 0x12; },
         11,
         0x8002,
         -1,
         0x1300,
         nullptr},
        {"RLD: MEMPTR HL + 1",
         {0xED, 0x6F},
         [] {
             // The memory byte's low digit moves up and A's low digit fills in below it, giving
             // 0x24. The digit pushed out, 1, lands in A: 0x31.
             cpu.hl = 0x9000;
             WriteByte(0x9000, 0x12);
             cpu.a = 0x34;
         },
         18,
         0x8002,
         -1,
         0x9001,
         [] {
             EXPECT_EQ(ReadByte(0x9000), 0x24);
             EXPECT_EQ(cpu.a, 0x31);
         }},
        {"LD r,(IX+d): MEMPTR IX + d",
         {0xDD, 0x7E, 0xFF},
         [] { cpu.ix = 0x9000; },
         19,
         0x8003,
         -1,
         0x8FFF,
         nullptr},
    };
    return cases;
}

TEST_F(ExactProcessorTest, InstructionsLeaveTheChipsFlagsMemptrAndTstates) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.start) c.start();
        // Written after the start function, at whatever PC it chose. A code byte would overwrite
        // data placed at the same address.
        Poke(cpu.pc, c.code);
        const int32_t before = frameClock.tstateCounter;
        EXPECT_EQ(StepInstruction(), c.tstates);
        EXPECT_EQ(frameClock.tstateCounter - before, c.tstates);
        if (c.pc >= 0) {
            EXPECT_EQ(cpu.pc, c.pc);
        }
        if (c.f >= 0) {
            EXPECT_EQ(GetFlagsByte(), c.f);
        }
        if (c.wz >= 0) {
            EXPECT_EQ(cpu.wz, c.wz);
        }
        if (c.check) c.check();
    }
}

// Q follows the instruction before: one that wrote F (even to the same value), one that did not.
TEST_F(ExactProcessorTest, ScfSeesWhetherTheInstructionBeforeWroteTheFlags) {
    struct Sequence {
        uint8_t before;
        uint8_t flags;
    };
    // A = 0 throughout: OR A writes F = 0x44 (Z, P); LD B,A leaves F = 0x28 alone.
    for (auto [op, expected] : {Sequence{0xB7, 0x45}, Sequence{0x47, 0x29}}) {
        SCOPED_TRACE(testing::Message() << "after " << std::hex << int(op));
        SetUp();
        // Sets bits 5 and 3 beforehand. SCF must lose them after OR A and keep them after LD B,A;
        // with A at 0 nothing else can set them.
        SetFlagsByte(0x28);
        Poke(0x8000, {op, 0x37});
        StepInstruction();
        // OR A leaves its new F in Q and LD B,A leaves 0, which is all SCF has to tell the two
        // apart.
        EXPECT_EQ(GetQ(), op == 0xB7 ? 0x44 : 0x00);
        StepInstruction();
        EXPECT_EQ(GetFlagsByte(), expected);
        EXPECT_EQ(GetQ(), expected); // SCF writes F too
    }
}

TEST_F(ExactProcessorTest, UndefinedEdCodesRunAsNoOperationsWithoutAMessage) {
    // A sample from both groups: 0x00 is silent in the simplified mode too, while the other four
    // would put up a message there.
    for (uint8_t op : {0x00, 0x77, 0xBF, 0xC0, 0xFF}) {
        SetUp();
        // The messages outlive SetUp's part in this loop as far as the check is concerned, so the
        // list is emptied before each code runs.
        TestPlatform().Clear();
        Poke(0x8000, {0xED, op});
        EXPECT_EQ(StepInstruction(), 8);
        EXPECT_EQ(cpu.pc, 0x8002);
        EXPECT_TRUE(TestPlatform().messages.empty());
    }
}

// Interrupt acceptance at an instruction boundary, frame T-state t (0 = INT raised).
class ExactInterruptTest : public ExactProcessorTest {
  protected:
    void SetUp() override {
        ExactProcessorTest::SetUp();
        hardware.model = Model(0);
        frameClock.tstatesPerFrame = 69888;
        cpu.iff1 = cpu.iff2 = true;
        cpu.im = 1;
    }
    // The exact-mode scope resets neither the model nor the frame length, so a test that switched
    // to a 70908-T-state frame would otherwise pass both on to the next one.
    void TearDown() override {
        hardware.model = Model(0);
        frameClock.tstatesPerFrame = 69888;
    }
    // The counter runs from minus the frame length up to 0, so T-state 31 of a 69888-T-state frame
    // is -69857. Set the frame length before calling this.
    static void AtFrameTstate(int32_t t) {
        frameClock.tstateCounter = t - frameClock.tstatesPerFrame;
    }
};

TEST_F(ExactInterruptTest, EachModeTakesItsAcceptanceTstatesAndLeavesIffClear) {
    struct Mode {
        uint8_t im;
        int32_t tstates;
        uint16_t pc;
    };
    for (auto [im, tstates, pc] : {Mode{0, 13, 0x0038}, Mode{1, 13, 0x0038}, Mode{2, 19, 0x1234}}) {
        SCOPED_TRACE(testing::Message() << "IM " << int(im));
        SetUp();
        cpu.im = im;
        cpu.i = 0x90;
        Poke(0x90FF, {0x34, 0x12});
        AtFrameTstate(0);
        EXPECT_EQ(StepExactBoundary(), tstates);
        EXPECT_EQ(frameClock.tstateCounter + frameClock.tstatesPerFrame,
                  tstates); // added to the frame
        EXPECT_EQ(cpu.pc, pc);
        EXPECT_EQ(cpu.wz, pc);
        EXPECT_EQ(cpu.sp, 0xEFFE);
        // The return address is the instruction that had not run yet, 0x8000, stored low byte
        // first.
        EXPECT_EQ(ReadByte(0xEFFE), 0x00);
        EXPECT_EQ(ReadByte(0xEFFF), 0x80);
        EXPECT_FALSE(cpu.iff1 || cpu.iff2);
        EXPECT_EQ(cpu.rLow, 1u);
    }
}

TEST_F(ExactInterruptTest, IntIsSeenOnlyWhileActiveAndWithIff1Set) {
    struct Window {
        int32_t model;
        int32_t frameTstates;
        int32_t t;
        bool iff1;
        bool accepted;
    };
    // The pairs straddle the end of the INT pulse: 32 T-states on model 0 and 36 on models 1 and
    // 3. The last row is inside the pulse but has IFF1 clear.
    const Window windows[] = {
        {0, 69888, 31, true, true},  {0, 69888, 32, true, false}, {1, 70908, 35, true, true},
        {1, 70908, 36, true, false}, {3, 70908, 35, true, true},  {0, 69888, 0, false, false},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message()
                     << "model " << w.model << " T " << w.t << " IFF1 " << w.iff1);
        SetUp();
        hardware.model = Model(w.model);
        // Comes before AtFrameTstate, which works out the counter from the frame length.
        frameClock.tstatesPerFrame = w.frameTstates;
        cpu.iff1 = w.iff1;
        AtFrameTstate(w.t);
        StepExactBoundary();
        EXPECT_EQ(cpu.pc, w.accepted ? 0x0038 : 0x8001); // else the NOP at 0x8000 ran
    }
}

TEST_F(ExactInterruptTest, EiHoldsTheInterruptOffForOneInstruction) {
    // With IFF1 set, the interrupt would be taken at T-state 0 before the first EI could run.
    cpu.iff1 = cpu.iff2 = false;
    Poke(0x8000, {0xFB, 0xFB, 0x00, 0x00}); // EI, EI, NOP
    AtFrameTstate(0);
    EXPECT_EQ(StepExactBoundary(), 4);
    EXPECT_EQ(StepExactBoundary(), 4); // still one after an EI
    EXPECT_EQ(StepExactBoundary(), 4);
    EXPECT_EQ(cpu.pc, 0x8003);
    // Only 12 T-states have passed, so INT is still active. The NOP was the one instruction held
    // off after the second EI, and the return address is the byte after it.
    EXPECT_EQ(StepExactBoundary(), 13);
    EXPECT_EQ(ReadByte(0xEFFE), 0x03);
}

TEST_F(ExactInterruptTest, HaltRefetchesUntilTheInterruptThenReturnsPastIt) {
    cpu.iff1 = cpu.iff2 = false;
    Poke(0x8000, {0xFB, 0x76}); // EI, HALT
    // Twenty T-states are one EI and four HALT fetches of 4 each, so the loop ends with the
    // counter at exactly 0.
    AtFrameTstate(frameClock.tstatesPerFrame - 20);
    int32_t steps = 0;
    while (frameClock.tstateCounter < 0) {
        StepExactBoundary();
        ++steps;
    }
    frameClock.tstateCounter -=
        frameClock.tstatesPerFrame; // the next frame, as the frame loop starts it
    EXPECT_EQ(cpu.pc, 0x8001);
    EXPECT_EQ(StepExactBoundary(), 13);
    // EI, HALT fetched at -16, -12, -8 and -4, then the interrupt at the frame's start.
    EXPECT_EQ(steps, 1 + 4);
    EXPECT_EQ(cpu.rLow, 1u + 4u + 1u);
    EXPECT_EQ(cpu.pc, 0x0038);
    EXPECT_EQ(ReadByte(0xEFFE), 0x02); // the address after the HALT
    EXPECT_EQ(ReadByte(0xEFFF), 0x80);
    EXPECT_FALSE(cpu.halted);
}

// A register set from a snapshot owes nothing to the HALT or EI before it.
TEST_F(ExactInterruptTest, ASnapshotLoadedWhileHaltedResumesAtItsOwnPC) {
    Poke(0x8000, {0x76});
    StepInstruction(); // halted on 0x8000
    // Set by hand, as the HALT would not leave it. If it survived the load, the step would run the
    // instruction at 0x9000 instead of taking the interrupt.
    cpu.afterEI = true;
    SnapshotRegisters registers;
    registers.pc = 0x9000;
    registers.sp = 0xF000;
    registers.interruptsEnabled = true;
    registers.interruptMode = 1;
    ApplySnapshotRegisters(registers);
    AtFrameTstate(0);
    EXPECT_EQ(StepExactBoundary(), 13);
    // The pushed address is 0x9000 itself. A halted state left over would have pushed the address
    // one further on.
    EXPECT_EQ(ReadByte(0xEFFE), 0x00);
    EXPECT_EQ(ReadByte(0xEFFF), 0x90);
}

// The menu turns the mode over inside the frame end: no frame loses its interrupt, and a
// HALT waiting the exact way is left the simplified way.
TEST_F(ExactInterruptTest, AChangeOfModeAtTheFrameEndKeepsTheInterrupt) {
    struct Change {
        bool from;
        bool halted;
        // The simplified mode hands the interrupt's T-states back to the caller, while exact mode
        // adds them to the counter and returns 0. Each row expects 13 in one place and 0 in the
        // other.
        int32_t returned;
        int32_t counterAdded;
        // Tells whether the wait was ended: 0x01 is the address past the HALT at 0x8000, 0x00 the
        // HALT itself, not yet run.
        uint8_t pushedLow;
    };
    const Change changes[] = {
        {true, true, 13, 0, 0x01},   // into the simplified mode: it takes the interrupt now
        {true, false, 13, 0, 0x00},  //
        {false, false, 0, 13, 0x00}, // into exact mode: the interrupt taken counts in the frame
    };
    const int32_t delayBefore = interruptDelay;
    // A global outside the fixture's care, so it is zeroed for this test and put back at the end.
    interruptDelay = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << "from " << (c.from ? "exact" : "simplified")
                                        << (c.halted ? ", halted" : ""));
        SetUp();
        Poke(0x8000, {0x76});
        if (c.halted) {
            StepInstruction(); // waits on 0x8000
            ASSERT_TRUE(cpu.halted);
        }
        // Set after the HALT has run, since that step needs exact mode to leave the processor
        // waiting.
        hardware.exact = c.from;
        // Flips the mode from within EndOfFrame, between its start and the interrupt.
        TestPlatform().onProcessEvents = [&] { hardware.exact = !c.from; };
        frameClock.tstateCounter = 2;
        EXPECT_EQ(EndOfFrame(), c.returned);
        EXPECT_EQ(frameClock.tstateCounter, 2 + c.counterAdded);
        EXPECT_EQ(cpu.pc, 0x0038);
        EXPECT_EQ(ReadByte(0xEFFE), c.pushedLow);
        EXPECT_FALSE(cpu.halted);
        // The hook refers to this round's row, so it must not outlast the round.
        TestPlatform().onProcessEvents = nullptr;
        // SetUp does not switch exact mode back on, and the next round may step a HALT.
        hardware.exact = true;
    }
    interruptDelay = delayBefore;
}

// Contention cycle by cycle. With every contended cycle held one T-state, an instruction's
// extra T-states count the cycles the ULA sees, against the published per-instruction
// breakdowns; 0x4000-0x7FFF (bank 5) is contended.
class ExactContentionTest : public ExactProcessorTest {
  protected:
    void SetUp() override {
        ExactProcessorTest::SetUp();
        // Only marks the bank. The delay table is still all zero after SetUp, so nothing is held
        // until a test fills it.
        bankContended[5] = true;
    }
};

TEST_F(ExactContentionTest, EachCycleShapeIsHeldWhereTheChipPutsAContendedAddress) {
    struct Shape {
        const char* name;
        uint16_t pc;
        std::vector<uint8_t> code;
        std::function<void()> start;
        int32_t tstates;
        // Here just the cycles that really access memory are held. INC (HL) takes 11 T-states plus
        // three holds in the full pattern, but its internal hl:1 goes free here, giving 13 instead
        // of 14.
        int32_t memoryCyclesOnlyTstates; // the +2A/+3 way
    };
    // Code at 0x8000 keeps the fetches free, so the extra T-states come from the operand, stack or
    // IR cycles alone. LDIR is 21 + 1 + 2 + 5 = 29, or 21 + 1 = 22 with memory cycles only.
    const Shape shapes[] = {
        {"NOP, pc:4", 0x4000, {0x00}, nullptr, 5, 5},
        {"LD A,(HL), pc:4 hl:3", 0x8000, {0x7E}, [] { cpu.hl = 0x4000; }, 8, 8},
        {"INC (HL), pc:4 hl:3 hl:1 hl:3", 0x8000, {0x34}, [] { cpu.hl = 0x4000; }, 14, 13},
        {"INC BC, pc:4 IR:1 x2", 0x8000, {0x03}, [] { cpu.i = 0x40; }, 8, 6},
        {"ADD HL,BC, pc:4 IR:1 x7", 0x8000, {0x09}, [] { cpu.i = 0x40; }, 18, 11},
        {"JR, pc:4 pc+1:3 pc+1:1 x5", 0x4000, {0x18, 0x00}, nullptr, 19, 14},
        {"PUSH BC, pc:4 IR:1 sp-1:3 sp-2:3", 0x8000, {0xC5}, [] { cpu.sp = 0x4002; }, 13, 13},
        {"CALL nn, pc:4 pc+1:3 pc+2:3 pc+2:1 sp-1:3 sp-2:3",
         0x7FF0,
         {0xCD, 0x00, 0x90},
         nullptr,
         21,
         20},
        {"RET, pc:4 sp:3 sp+1:3", 0x8000, {0xC9}, [] { cpu.sp = 0x4000; }, 12, 12},
        {"LDIR repeating, de:3 de:1 x2 de:1 x5",
         0x8000,
         {0xED, 0xB0},
         [] {
             cpu.hl = 0x9000;
             cpu.de = 0x4000;
             SetBC(2);
         },
         29,
         22},
        {"CPIR repeating, hl:3 hl:1 x5 hl:1 x5",
         0x8000,
         {0xED, 0xB1},
         [] {
             cpu.hl = 0x4000;
             SetBC(2);
             cpu.a = 1;
         },
         32,
         22},
        {"DD CB d BIT, pc:4 pc+1:4 pc+2:3 pc+3:3 pc+3:1 x2 ii+n:3 ii+n:1",
         0x4000,
         {0xDD, 0xCB, 0x00, 0x46},
         [] { cpu.ix = 0x9000; },
         26,
         24},
        {"LD (IX+d),n, ii+n:3 only",
         0x8000,
         {0xDD, 0x36, 0x00, 0x00},
         [] { cpu.ix = 0x4000; },
         20,
         20},
        {"EX (SP),HL, sp:3 sp+1:3 sp+1:1 sp+1:3 sp:3 sp:1 x2",
         0x8000,
         {0xE3},
         [] { cpu.sp = 0x4000; },
         26,
         23},
        {"OUTI, pc:4 pc+1:4 IR:1 hl:3 IO",
         0x8000,
         {0xED, 0xA3},
         [] {
             cpu.i = 0x40;
             cpu.hl = 0x4000;
             // Neither 0x02 nor 0x01 as a high byte is contended and the low byte is odd, so the
             // port cycle adds no hold and only the IR and HL cycles count.
             SetBC(0x0201);
         },
         18,
         17},
    };
    for (const Shape& s : shapes) {
        for (bool memoryCyclesOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.name << (memoryCyclesOnly ? " (+2A/+3)" : ""));
            SetUp();
            // Has to follow SetUp, which clears the table. With the same delay at every T-state,
            // the total does not depend on where in the frame the instruction starts.
            ulaContentionDelay.fill(1);
            contentionMemoryCyclesOnly = memoryCyclesOnly;
            cpu.pc = s.pc;
            if (s.start) s.start();
            Poke(s.pc, s.code);
            EXPECT_EQ(StepInstruction(), memoryCyclesOnly ? s.memoryCyclesOnlyTstates : s.tstates);
        }
    }
}

// The four port-cycle patterns: by the port's high byte in contended memory and A0.
TEST_F(ExactContentionTest, PortCyclesFollowTheFourPatterns) {
    struct Port {
        uint8_t high;
        uint8_t low;
        // Holds of one T-state each: an even port at 0x40FE is held at both of its cycles, so the
        // OUT takes 11 + 2 = 13.
        int32_t held;
    };
    // C:1 C:3, C:1 C:1 C:1 C:1, N:1 C:3, N:4.
    for (auto [high, low, held] :
         {Port{0x40, 0xFE, 2}, Port{0x40, 0xFF, 4}, Port{0x80, 0xFE, 1}, Port{0x80, 0xFF, 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(high) << int(low));
        SetUp();
        ulaContentionDelay.fill(1);
        // OUT (n),A puts A on the upper half of the address bus, so this picks the port's high
        // byte.
        cpu.a = high;
        Poke(0x8000, {0xD3, low}); // OUT (n),A
        EXPECT_EQ(StepInstruction(), 11 + held);
    }
}

// The hold is looked up at the T-state each cycle starts: the 48K's 6,5,4,3,2,1,0,0 from
// T-state 14335, 128 T-states of each 224-T-state line.
TEST_F(ExactContentionTest, TheHoldIsTakenAtTheCyclesOwnTstate) {
    struct Start {
        uint16_t pc;
        int32_t frameTstate;
        int32_t tstates;
    };
    // LD A,(HL) from uncontended code reading 0x4000: the read starts 4 T-states in.
    // NOP in contended code: its fetch is held at once.
    const Start starts[] = {
        {0x8000, 14331, 13}, {0x8000, 14332, 12}, {0x8000, 14337, 7}, {0x4000, 14334, 4},
        {0x4000, 14335, 10}, {0x4000, 14341, 4},  {0x4000, 14463, 4}, {0x4000, 14559, 10},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(testing::Message() << std::hex << s.pc << std::dec << " at " << s.frameTstate);
        SetUp();
        const uint8_t pattern[8] = {6, 5, 4, 3, 2, 1, 0, 0};
        for (int line = 0; line < 192; ++line)
            for (int t = 0; t < 128; ++t)
                ulaContentionDelay[14335 + line * 224 + t] = pattern[t % 8];
        cpu.hl = 0x4000;
        Poke(s.pc, {uint8_t(s.pc == 0x8000 ? 0x7E : 0x00)});
        cpu.pc = s.pc;
        // Undoes the counter's negative offset, so that the table is looked up at the frame
        // T-state the row names.
        frameClock.tstateCounter = s.frameTstate - frameClock.tstatesPerFrame;
        EXPECT_EQ(StepInstruction(), s.tstates);
    }
}

} // namespace
