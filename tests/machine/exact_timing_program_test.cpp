// A timing program run on the whole exact machine, frame loop and interrupt included: it
// synchronises to the frame interrupt with HALT, counts turns of a loop until the next one, and
// the count is checked against the published timings worked out here, T-state by T-state, for
// the loop in uncontended and in contended memory on each model.
#include "machine/contention.h"
#include "machine/ula_frame.h"
#include "machine_state.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// The published contention of each model: the first held T-state, T-states a line, and the
// hold over each group of 8 of the 128 T-states of a display line (192 of them).
struct Timing {
    int32_t model;
    int32_t frame;
    int32_t interruptLength;
    int32_t first;
    int32_t line;
    int32_t pattern[8];
};
const Timing timings[] = {
    {0, 69888, 32, 14335, 224, {6, 5, 4, 3, 2, 1, 0, 0}},
    {1, 70908, 36, 14361, 228, {6, 5, 4, 3, 2, 1, 0, 0}},
    {3, 70908, 36, 14365, 228, {1, 0, 7, 6, 5, 4, 3, 2}},
};

int32_t Hold(const Timing& timing, int32_t t) {
    const int32_t since = t - timing.first;
    if (since < 0 || since >= 192 * timing.line || since % timing.line >= 128) return 0;
    return timing.pattern[since % timing.line % 8];
}

// The loop "INC DE; JP loop" from the T-state it starts until the first instruction boundary at
// the frame's end, where the next interrupt is taken; returns the INC DE completed. INC DE:
// pc:4 then two T-states with IR on the bus (I is 0x90, never contended); JP: pc:4 pc+1:3
// pc+2:3. Only the cycles on the loop's own addresses can be held.
int32_t LoopTurns(const Timing& timing, int32_t start, bool contended) {
    int32_t t = start;
    auto cycle = [&](int32_t length) {
        if (contended) t += Hold(timing, t);
        t += length;
    };
    for (int32_t turns = 0;;) {
        cycle(4);
        t += 2;
        ++turns;
        if (t >= timing.frame) return turns;
        cycle(4);
        cycle(3);
        cycle(3);
        if (t >= timing.frame) return turns;
    }
}

// clang-format off
// At base: set up IM 2 with the vector at 0x90FF, wait for the interrupt, then count in DE.
std::vector<uint8_t> Program(uint16_t base) {
    const uint16_t loop = uint16_t(base + 0x0F);
    return {
        0xF3,                   // +00 di
        0x31, 0x00, 0xFF,       // +01 ld sp,0xFF00
        0x3E, 0x90,             // +04 ld a,0x90
        0xED, 0x47,             // +06 ld i,a
        0xED, 0x5E,             // +08 im 2
        0x11, 0x00, 0x00,       // +0A ld de,0
        0xFB,                   // +0D ei
        0x76,                   // +0E halt
        0x13,                   // +0F loop: inc de
        0xC3, uint8_t(loop), uint8_t(loop >> 8), // +10 jp loop
    };
}
// At 0x9200: the first interrupt returns into the loop, the second stores DE and stops.
const std::vector<uint8_t> handler = {
    0x3A, 0x00, 0xA0,       // 9200 ld a,(0xA000)   13
    0x3C,                   // 9203 inc a            4
    0x32, 0x00, 0xA0,       // 9204 ld (0xA000),a   13
    0xFE, 0x02,             // 9207 cp 2             7
    0x28, 0x02,             // 9209 jr z,done        7 not taken
    0xFB,                   // 920B ei               4
    0xC9,                   // 920C ret             10
    0xF3,                   // 920D done: di
    0xED, 0x53, 0x02, 0xA0, // 920E ld (0xA002),de
    0x76,                   // 9212 halt, for good
};
// clang-format on
// IM 2 acceptance, then the handler up to its RET, all in uncontended memory.
constexpr int32_t acceptanceToLoop = 19 + 13 + 4 + 13 + 7 + 7 + 4 + 10;

class ExactTimingProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        BuildParityTable();
        AYInit(1773000.0, 22050);
        SetDisplaySize(256, 192);
        interruptDelay = 0;
        TestPlatform().onProcessEvents = [this] {
            if (++framesRun >= 10) machineStopRequested = true;
            if (ReadByte(0xA000) >= 2) machineStopRequested = true;
        };
    }
    void TearDown() override {
        hardware.exact = false;
        TestPlatform().onProcessEvents = nullptr;
        SelectModel(Model(0));
        machineStopRequested = false;
    }

    // Runs the program from base on a freshly reset model; returns the count it stored.
    int32_t Run(int32_t model, uint16_t base) {
        ResetMachine();
        SelectModel(Model(model));
        std::memset(memory.banks, 0, sizeof memory.banks);
        hardware.exact = true;
        auto poke = [](uint16_t address, const std::vector<uint8_t>& bytes) {
            for (uint8_t byte : bytes)
                WriteByte(address++, byte);
        };
        poke(base, Program(base));
        poke(0x9200, handler);
        poke(0x90FF, {0x00, 0x92});
        cpu.pc = base;
        framesRun = 0;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
        EXPECT_EQ(ReadByte(0xA000), 2) << "the second interrupt never came";
        return ReadByte(0xA002) | ReadByte(0xA003) << 8;
    }

    int framesRun = 0;
};

TEST_F(ExactTimingProgramTest, LoopCountsMatchThePublishedTimings) {
    for (const Timing& timing : timings) {
        for (bool contended : {false, true}) {
            SCOPED_TRACE(testing::Message() << "model " << timing.model
                                            << (contended ? " contended" : " uncontended"));
            // HALT's 4-T-state fetches leave the interrupt taken 0 to 3 T-states into the frame.
            std::set<int32_t> expected;
            for (int32_t phase = 0; phase < 4; ++phase)
                expected.insert(LoopTurns(timing, phase + acceptanceToLoop, contended));
            const int32_t counted = Run(timing.model, contended ? 0x6000 : 0x8000);
            EXPECT_TRUE(expected.count(counted))
                << "counted " << counted << ", published timings give " << *expected.begin() << ".."
                << *expected.rbegin();
        }
    }
}

} // namespace
