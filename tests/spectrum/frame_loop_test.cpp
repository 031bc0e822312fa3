// The frame loop runs the exact processor unheld where the ULA holds nothing: frame after frame
// it must time every instruction as the step that looks up every cycle's hold does.
#include "machine/contention.h"
#include "machine/hardware.h"
#include "machine/machine_state.h"
#include "machine/ula_frame.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/models.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// At 0x6000, contended on every model: inverts the screen byte by byte, sends it to the border,
// reads the keyboard port, and loads IY behind a run of twelve index prefixes, which crosses
// the start of the ULA's window in some frame.
// clang-format off
const std::vector<uint8_t> contendedProgram = {
    0xF3,                   // 6000 di
    0x21, 0x00, 0x40,       // 6001 ld hl,0x4000
    0x7E,                   // 6004 loop: ld a,(hl)
    0x2F,                   // 6005 cpl
    0x77,                   // 6006 ld (hl),a
    0x23,                   // 6007 inc hl
    0xCB, 0x9C,             // 6008 res 3,h
    0xD3, 0xFE,             // 600A out (0xFE),a
    0xDB, 0xFE,             // 600C in a,(0xFE)
    0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD,
    0xFD, 0x21, 0x00, 0x40, // 601A ld iy,0x4000
    0xFD, 0x7E, 0x05,       // 601E ld a,(iy+5)
    0x18, 0xE1,             // 6021 jr loop
};
// clang-format on

// A hold missed early in a line is made up by the next one, so the state alone would hide it:
// the picture shows the border changes at the T-states they were made.
struct Observed {
    Z80 cpu;
    int32_t counter;
    std::vector<uint8_t> screen;
    std::vector<uint8_t> picture;
    bool operator==(const Observed&) const = default;
};

Observed Observe() {
    return {cpu, frameClock.tstateCounter,
            std::vector<uint8_t>(memory.banks[5], memory.banks[5] + 0x1B00),
            TestPlatform().picture};
}

class ExactFrameLoopTest : public ::testing::TestWithParam<Model> {
  protected:
    void SetUp() override {
        ResetMachineState();
        const Model model = GetParam();
        if (model != Model::Spectrum48K) UseMachine128();
        hardware.model = model;
        const ModelFacts* facts = FactsOf(model);
        frameClock.tstatesPerFrame = facts->tstatesPerFrame;
        SelectUlaTiming(facts->ulaTiming);
        SelectContention(facts->contention);
        hardware.exact = true;
        for (size_t i = 0; i < contendedProgram.size(); ++i)
            memory.banks[5][0x2000 + i] = contendedProgram[i];
        cpu.pc = 0x6000;
        StartFrame();
    }
    void TearDown() override {
        hardware.exact = false;
        SelectUlaTiming(FactsOf(Model::Spectrum48K)->ulaTiming);
        SelectContention(FactsOf(Model::Spectrum48K)->contention);
    }
};

TEST_P(ExactFrameLoopTest, TimesEveryInstructionAsTheHeldStepDoes) {
    ASSERT_LT(ulaHeldFrom, ulaHeldUntil);
    constexpr int frames = 50;
    auto start = std::make_unique<Machine>();
    Capture(*start);
    std::vector<Observed> looped;
    for (int frame = 0; frame < frames; ++frame) {
        RunFrame();
        looped.push_back(Observe());
    }

    Restore(*start);
    for (int frame = 0; frame < frames; ++frame) {
        while (frameClock.tstateCounter < 0)
            StepExactBoundary();
        MachineFrameEnd();
        frameClock.tstateCounter -= frameClock.tstatesPerFrame;
        ASSERT_TRUE(Observe() == looped[size_t(frame)]) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ExactFrameLoopTest,
                         ::testing::Values(Model::Spectrum48K, Model::Spectrum128, Model::Plus3),
                         [](const auto& info) {
                             return std::string(info.param == Model::Spectrum48K   ? "48K"
                                                : info.param == Model::Spectrum128 ? "128"
                                                                                   : "Plus3");
                         });

} // namespace
