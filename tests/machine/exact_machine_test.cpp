// The machine in exact-hardware mode: the ULA's contention per model, the floating bus, the
// partially decoded ports and the +2A/+3 memory map, the EAR/MIC levels and the beeper heard at
// the T-state it changes. Expected values come from the published timings of each model.
#include "machine/contention.h"
#include "machine/floating_bus.h"
#include "machine/paging.h"
#include "machine/ula_frame.h"
#include "machine_state.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
class ExactMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        BuildParityTable();
        AYInit(1773000.0, 22050);
        hardware.exact = true;
    }
    void TearDown() override {
        hardware.exact = false;
        TestPlatform().onProcessEvents = nullptr;
        SelectContention(FactsOf(Model::Spectrum48K)->contention);
        SelectUlaTiming(FactsOf(Model::Spectrum48K)->ulaTiming);
        paging.last1FFD = 0;
        ula.output = 0;
    }

    // The model as SelectModel leaves it, over empty memory (no ROM file is there to read).
    static void UseModel(int model) {
        SelectModel(Model(model));
        std::memset(memory.banks, 0, sizeof memory.banks);
        beeper.level = beeper.levelBefore = 0;
    }

    static void AtFrameTstate(int32_t frameTstate) {
        frameClock.tstateCounter = frameTstate - frameClock.tstatesPerFrame;
    }

    static void Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes)
            memory.banks[paging.slotBank[address >> 14]][address++ & 0x3FFF] = byte;
    }
};

// The published hold at a frame T-state, written out for each model rather than read from the
// tables: 48K from 14335, 224 T-states a line; 128/+2 from 14361, 228; +2A/+3 from 14365, 228,
// with the gate array's pattern.
int PublishedHold(int model, int32_t t) {
    const int32_t first = model == 0 ? 14335 : model <= 2 ? 14361 : 14365;
    const int32_t line = model == 0 ? 224 : 228;
    const int32_t since = t - first;
    if (since < 0 || since >= 192 * line || since % line >= 128) return 0;
    const int32_t phase = since % line % 8;
    if (model >= 3) return phase == 0 ? 1 : phase == 1 ? 0 : 9 - phase;
    return phase < 6 ? 6 - phase : 0;
}
} // namespace

TEST_F(ExactMachineTest, EachModelHoldsItsContendedBanksByItsPublishedPattern) {
    struct Case {
        int model;
        std::vector<int32_t> tstates;
        std::vector<int> holds;
        std::vector<int> contendedBanks;
        bool memoryCyclesOnly;
    };
    const std::vector<Case> cases = {
        {0,
         {14334, 14335, 14336, 14340, 14341, 14342, 14343, 14462, 14463, 14559, 57119, 57247},
         {0, 6, 5, 1, 0, 0, 6, 0, 0, 6, 6, 0},
         {5},
         false},
        {1,
         {14360, 14361, 14367, 14489, 14589, 14361 + 191 * 228 + 120},
         {0, 6, 0, 0, 6, 6},
         {1, 3, 5, 7},
         false},
        {2, {14361, 14368}, {6, 0}, {1, 3, 5, 7}, false},
        {3,
         {14364, 14365, 14366, 14367, 14372, 14373, 14493, 14593},
         {0, 1, 0, 7, 2, 1, 0, 1},
         {4, 5, 6, 7},
         true},
        {4, {14367, 14365 + 191 * 228 + 127}, {7, 2}, {4, 5, 6, 7}, true},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        for (size_t i = 0; i < c.tstates.size(); ++i) {
            EXPECT_EQ(ulaContentionDelay[size_t(c.tstates[i])], c.holds[i])
                << "model " << c.model << " at " << c.tstates[i];
        }
        for (int32_t t = 0; t < ulaContentionLength; ++t)
            ASSERT_EQ(ulaContentionDelay[size_t(t)], PublishedHold(c.model, t))
                << "model " << c.model << " at " << t;
        for (int bank = 0; bank < 12; ++bank) {
            const bool expected = std::find(c.contendedBanks.begin(), c.contendedBanks.end(),
                                            bank) != c.contendedBanks.end();
            EXPECT_EQ(bankContended[size_t(bank)], expected)
                << "model " << c.model << " bank " << bank;
        }
        EXPECT_EQ(contentionMemoryCyclesOnly, c.memoryCyclesOnly);
    }
}

TEST_F(ExactMachineTest, AnUnansweredPortReadsTheByteTheULAIsFetching) {
    struct Case {
        int model;
        int32_t tstate;
        uint16_t port;
        uint8_t expected;
    };
    // Line 0 cell 0 bitmap 0xA1, attribute 0x38; cell 1 bitmap 0xB2, attribute 0x47; line 9 cell
    // 4 bitmap (offset 0x0124) 0xC3, attribute (0x1824) 0x0D.
    const std::vector<Case> cases = {
        {0, 14337, 0x40FF, 0xFF}, // before the first fetch
        {0, 14338, 0x40FF, 0xA1},
        {0, 14339, 0x00FF, 0x38},
        {0, 14340, 0xFFFF, 0xB2},
        {0, 14341, 0x1234 | 1, 0x47},
        {0, 14342, 0x40FF, 0xFF}, // the four idle T-states
        {0, 14345, 0x40FF, 0xFF},
        {0, 14338 + 9 * 224 + 16, 0x40FF, 0xC3},
        {0, 14338 + 9 * 224 + 17, 0x40FF, 0x0D},
        {0, 14338 + 128, 0x40FF, 0xFF},       // right border
        {0, 14338 + 192 * 224, 0x40FF, 0xFF}, // bottom border
        {0, 14338, 0x00FE, 0xBF},             // the ULA answers its own port
        {1, 14363, 0x40FF, 0xFF},
        {1, 14364, 0x40FF, 0xA1},
        {1, 14364 + 9 * 228 + 17, 0x40FF, 0x0D},
        {1, 14364, 0x7FFD, 0xA1}, // the paging port is write-only
        {2, 14365, 0x40FF, 0x38},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        memory.banks[5][0x0000] = 0xA1;
        memory.banks[5][0x1800] = 0x38;
        memory.banks[5][0x0001] = 0xB2;
        memory.banks[5][0x1801] = 0x47;
        memory.banks[5][0x0124] = 0xC3;
        memory.banks[5][0x1824] = 0x0D;
        AtFrameTstate(c.tstate);
        EXPECT_EQ(PortIn(c.port), c.expected)
            << "model " << c.model << " at " << c.tstate << " port " << std::hex << c.port;
    }
    // A model number that names no model keeps the timing it had.
    SelectModel(Model(7));
    AtFrameTstate(14364);
    EXPECT_EQ(PortIn(0x40FF), 0xA1);
}

TEST_F(ExactMachineTest, ThePlus3GateArrayShowsItsLastFetchOnItsOwnPortsUntilPagingIsLocked) {
    UseModel(3);
    memory.banks[5][0x0000] = 0xA0;
    memory.banks[5][0x1800] = 0x38;
    memory.banks[5][0x0001] = 0xB2;
    memory.banks[5][0x1801] = 0x46;
    memory.banks[5][0x1AFF] = 0x56;
    struct Case {
        int32_t tstate;
        uint16_t port;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {100, 0x0001, 0x57},         // the last attribute of the frame before
        {14370, 0x0001, 0xA1},       // bitmap, bit 0 set
        {14371, 0x0FFD, 0x39},       // attribute
        {14373, 0x0005, 0x47},       // second attribute
        {14376, 0x0001, 0x47},       // still held through the idle T-states
        {14370 + 130, 0x0001, 0x57}, // right border: the line's last attribute (cell 31 of line 0)
        {14370, 0x1FFD, 0xFF},       // A12 set: not a floating-bus port
        {14370, 0x0003, 0xFF},       // A1 set
        {14370, 0x00FF, 0xFF},
    };
    memory.banks[5][0x181F] = 0x56;
    for (const Case& c : cases) {
        AtFrameTstate(c.tstate);
        EXPECT_EQ(PortIn(c.port), c.expected) << c.tstate << " port " << std::hex << c.port;
    }
    AtFrameTstate(14370);
    PortOut(0x7FFD, 0x20); // lock
    EXPECT_EQ(PortIn(0x0001), 0xFF);
}

TEST_F(ExactMachineTest, Plus3MapsFollowBoth7FFDAnd1FFD) {
    struct Case {
        int value7FFD, value1FFD;
        std::vector<uint8_t> slots;
    };
    const std::vector<Case> cases = {
        {0x00, 0x00, {8, 5, 2, 0}},  // ROM 0
        {0x10, 0x00, {9, 5, 2, 0}},  // ROM 1
        {0x03, 0x04, {10, 5, 2, 3}}, // ROM 2
        {0x17, 0x04, {11, 5, 2, 7}}, // ROM 3, the 48 BASIC
        {0x17, 0x01, {0, 1, 2, 3}},  // the four all-RAM maps, whatever 0x7FFD says
        {0x00, 0x03, {4, 5, 6, 7}},  {0x10, 0x05, {4, 5, 6, 3}}, {0x07, 0x07, {4, 7, 6, 3}},
        {0x05, 0x18, {8, 5, 2, 5}}, // motor and strobe leave the map alone
    };
    for (int model : {3, 4}) {
        for (const Case& c : cases) {
            UseModel(model);
            PortOut(0x1FFD, uint8_t(c.value1FFD));
            PortOut(0x7FFD, uint8_t(c.value7FFD));
            std::vector<uint8_t> slots(paging.slotBank, paging.slotBank + 4);
            EXPECT_EQ(slots, c.slots) << std::hex << c.value7FFD << " " << c.value1FFD;
            EXPECT_EQ(paging.slotBank[4], paging.slotBank[0]);
            EXPECT_EQ(paging.last1FFD, c.value1FFD);
            EXPECT_EQ(paging.last7FFD, c.value7FFD);
            // The other order gives the same map.
            UseModel(model);
            PortOut(0x7FFD, uint8_t(c.value7FFD));
            PortOut(0x1FFD, uint8_t(c.value1FFD));
            EXPECT_EQ(std::vector<uint8_t>(paging.slotBank, paging.slotBank + 4), c.slots);
        }
    }
    // A new selection clears both registers: 0x1FFD alone then pages as after power-on.
    UseModel(3);
    PortOut(0x7FFD, 0x17);
    UseModel(3);
    PortOut(0x1FFD, 0x04);
    EXPECT_EQ(std::vector<uint8_t>(paging.slotBank, paging.slotBank + 4),
              (std::vector<uint8_t>{10, 5, 2, 0}));
    // RAM paged at 0x0000 takes writes; the lock holds 0x1FFD too.
    UseModel(3);
    PortOut(0x1FFD, 0x01);
    WriteByte(0x0010, 0x99);
    EXPECT_EQ(memory.banks[0][0x0010], 0x99);
    PortOut(0x7FFD, 0x20);
    PortOut(0x1FFD, 0x00);
    EXPECT_EQ(paging.slotBank[0], 0);
    EXPECT_EQ(paging.last1FFD, 0x01);
}

TEST_F(ExactMachineTest, PagingPortsAnswerOnTheLinesEachModelDecodes) {
    struct Case {
        int model;
        uint16_t port;
        bool pages7FFD, pages1FFD;
    };
    const std::vector<Case> cases = {
        {1, 0x7FFD, true, false},  {1, 0x3FFD, true, false}, // A14 plays no part on the 128
        {1, 0x0001, true, false},  {1, 0x7FFC, true, false}, // nor A0
        {1, 0x7FFF, false, false}, {1, 0xFFFD, false, false}, {1, 0x1FFD, true, false},
        {2, 0x5FF9, true, false},  {3, 0x7FFD, true, false},  {3, 0x4001, true, false},
        {3, 0x3FFD, false, false}, {3, 0x1FFD, false, true},  {3, 0x1001, false, true},
        {3, 0x0FFD, false, false}, {3, 0x1FFF, false, false}, {4, 0x5FFD, true, false},
        {4, 0x1FF9, false, true},  {0, 0x7FFD, false, false},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        PortOut(c.port, 0x07);
        const bool paged7FFD = paging.slotBank[3] == 7, paged1FFD = paging.slotBank[0] == 4;
        EXPECT_EQ(paged7FFD, c.pages7FFD) << "model " << c.model << " port " << std::hex << c.port;
        EXPECT_EQ(paged1FFD, c.pages1FFD) << "model " << c.model << " port " << std::hex << c.port;
    }

    // The simplified machine answers 0x7FFD alone, and its lock silences the AY as well.
    hardware.exact = false;
    UseModel(1);
    ay.selected = 0;
    PortOut(0x3FFD, 0x07);
    EXPECT_EQ(paging.slotBank[3], 0);
    PortOut(0x7FFD, 0x20);
    PortOut(0xFFFD, 0x05);
    EXPECT_EQ(ay.selected, 0);
    // Exact, the lock holds paging only.
    hardware.exact = true;
    UseModel(1);
    PortOut(0x7FFD, 0x20);
    PortOut(0x7FFD, 0x07);
    PortOut(0xFFFD, 0x05);
    PortOut(0xBFFD, 0x42);
    EXPECT_EQ(paging.slotBank[3], 0);
    EXPECT_EQ(ay.selected, 5);
    EXPECT_EQ(ay.registers[5], 0x42 & 0x0F); // register 5 keeps four bits
}

TEST_F(ExactMachineTest, EarAndMicMixIntoTheBeeperAndEarReadsBackItsOwnOutput) {
    struct Case {
        uint8_t value;
        int32_t level;
        uint8_t bit6;
    };
    const std::vector<Case> cases = {
        {0x00, 0, 0x00}, {0x08, 3, 0x00}, {0x10, 28, 0x40}, {0x18, 31, 0x40}, {0xE7, 0, 0x00}};
    for (const Case& c : cases) {
        PortOut(0x00FE, c.value);
        EXPECT_EQ(beeper.level, c.level) << int(c.value);
        EXPECT_EQ(PortIn(0x7FFE) & 0x40, c.bit6) << int(c.value);
    }
}

// OUT (n),A: the port cycle starts 7 T-states in, the ULA sees the write one T-state later.
TEST_F(ExactMachineTest, TheBeeperChangesAtItsPortCyclesTstateWithinTheInstruction) {
    struct Case {
        int32_t sampleDueAfter; // T-states into the instruction
        int32_t expected;
    };
    for (const Case& c : std::vector<Case>{{3, 0}, {7, 0}, {8, 31}, {11, 31}}) {
        UseModel(0);
        Poke(0x8000, {0x3E, 0x18, 0xD3, 0xFE}); // ld a,0x18; out (0xFE),a
        cpu.pc = 0x8000;
        AtFrameTstate(1000);
        SoundTick(StepInstruction());
        sampling.sampleTstates = sampling.tstatesPerSample - c.sampleDueAfter;
        sampling.frameSampleCount = 0;
        SoundTick(StepInstruction());
        ASSERT_EQ(sampling.frameSampleCount, 1);
        EXPECT_EQ(sampling.frameSamples[0], c.expected) << c.sampleDueAfter;
        EXPECT_EQ(beeper.level, 31);
        PortOut(0x00FE, 0); // the next case starts silent
    }
}

namespace {
// A program of our own that synchronises to the interrupt and counts, in HL, the turns of a
// loop until the next one: IM 1, whose handler stores HL at 0x9000, clears it and restarts the
// loop. The expected counts come from the cycles the chip's published breakdown gives the
// loop's instructions and the hold at each cycle's start, worked out here T-state by T-state.
class TimingProgramTest : public ExactMachineTest {
  protected:
    void Load(uint16_t loop, bool readsULA) {
        // 0000: di; ld sp,0xA000; im 1; ld hl,0; ei; halt (the stack in uncontended RAM)
        Poke(0x0000, {0xF3, 0x31, 0x00, 0xA0, 0xED, 0x56, 0x21, 0x00, 0x00, 0xFB, 0x76});
        // 0038: ld (0x9000),hl; ld hl,0; pop de; ei; jp loop
        Poke(0x0038, {0x22, 0x00, 0x90, 0x21, 0x00, 0x00, 0xD1, 0xFB, 0xC3, uint8_t(loop),
                      uint8_t(loop >> 8)});
        // loop: inc hl; [in a,(0xFE)]; jp loop
        std::vector<uint8_t> code = {0x23};
        if (readsULA) code.insert(code.end(), {0xDB, 0xFE});
        code.insert(code.end(), {0xC3, uint8_t(loop), uint8_t(loop >> 8)});
        Poke(loop, code);
        cpu.pc = 0;
        cpu.i = 0;
        cpu.a = 0; // the port's high byte: uncontended ROM, then 0xBF from the read
        cpu.iff1 = cpu.iff2 = cpu.halted = cpu.afterEI = false;
    }

    uint16_t CountAfterFrames(int frames) {
        int run = 0;
        TestPlatform().onProcessEvents = [&] {
            if (++run >= frames) machineStopRequested = true;
        };
        interruptDelay = 0;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
        return uint16_t(ReadByte(0x9000) | ReadByte(0x9001) << 8);
    }

    // The loop's turns from an interrupt accepted at frame T-state accepted until the next,
    // and the frame T-state at which that one is accepted.
    static std::pair<int, int32_t> PredictedFrame(int model, int32_t accepted, bool contended,
                                                  bool readsULA = false) {
        const int32_t frame = model == 0 ? 69888 : 70908;
        int32_t t = accepted + 13 + 16 + 10 + 10 + 4 + 10; // acceptance and handler, uncontended
        auto cycle = [&](int32_t length, bool held) {
            if (held) t += PublishedHold(model, t);
            t += length;
        };
        int turns = 0;
        for (;;) {
            cycle(4, contended); // inc hl: M1 at the loop, then two cycles with IR (I = 0)
            cycle(1, false);
            cycle(1, false);
            ++turns;
            if (t >= frame) return {turns, t - frame};
            if (readsULA) {
                cycle(4, contended); // in a,(0xFE): M1, the port read from the operand, and
                cycle(3, contended); // the port cycle, N:1 C:3 on the ULAs, never held by the
                if (model < 3) {     // +2A/+3 gate array
                    cycle(1, false);
                    cycle(3, true);
                } else {
                    cycle(4, false);
                }
                if (t >= frame) return {turns, t - frame};
            }
            cycle(4, contended); // jp loop: M1 and the two operand reads
            cycle(3, contended);
            cycle(3, contended);
            if (t >= frame) return {turns, t - frame};
        }
    }
};
} // namespace

TEST_F(TimingProgramTest, ContendedAndUncontendedLoopsRunTheTurnsThePublishedTimingsGive) {
    struct Case {
        int model;
        uint16_t loop;
        int bankAtC000; // -1: the model's own map
        bool contended;
        bool readsULA = false;
    };
    const std::vector<Case> cases = {
        {0, 0x8000, -1, false},       {0, 0x6000, -1, true},       {1, 0xC000, 0, false},
        {1, 0xC000, 3, true},         {3, 0xC000, 3, false},       {3, 0xC000, 4, true},
        {0, 0x8000, -1, false, true}, {1, 0xC000, 0, false, true}, {4, 0xC000, 4, true, true},
    };
    for (const Case& c : cases) {
        UseModel(c.model);
        if (c.bankAtC000 >= 0) paging.slotBank[3] = uint8_t(c.bankAtC000);
        Load(c.loop, c.readsULA);
        // The HALT after the start's 36 T-states refetches every 4 T-states; on both frame
        // lengths the second frame's interrupt is taken at its T-state 0.
        const auto [firstTurns, next] = PredictedFrame(c.model, 0, c.contended, c.readsULA);
        const int secondTurns = PredictedFrame(c.model, next, c.contended, c.readsULA).first;
        EXPECT_EQ(CountAfterFrames(3), firstTurns)
            << "model " << c.model << " loop " << c.loop << " port " << c.readsULA;
        EXPECT_EQ(CountAfterFrames(1), secondTurns)
            << "model " << c.model << " loop " << c.loop << " port " << c.readsULA;
    }
    // Contention costs the 48K loop in bank 5 about a tenth of its turns.
    const int free48 = PredictedFrame(0, 0, false).first, held48 = PredictedFrame(0, 0, true).first;
    EXPECT_GT(free48, held48 + free48 / 20);
}
