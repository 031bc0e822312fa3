// The AY's pitch from the outside: a 128 snapshot holding a steady tone on channel A, opened by
// the real program, played through a private PulseAudio null sink and recorded from its monitor,
// in both timing modes. The chip gives 1 773 000 / (16 x 252) = 439.73 Hz; every second of the
// recording must lie within 0.05 % of it.
#include "ay_program.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

constexpr uint16_t tonePeriod = 252;
constexpr double chipPitch = 1773000.0 / (16 * tonePeriod);

// Tone A alone at level 15.
class AYToneTest : public e2e::AyProgramTest {
  protected:
    AYToneTest() : AyProgramTest({tonePeriod, 0, 0, 0, 0, 0, 0, 0x3E, 15}, 230) {}

    // Six seconds of the program playing the tone, recorded from the sink.
    std::vector<int16_t> Record(bool exact) {
        return AyProgramTest::Record(
            "SoundEnabled=1\nInterruptDelay=20\nEmulatedModel=1\nExactHardware=" +
                std::to_string(exact ? 1 : 0) + "\n",
            6s);
    }
};

// The 128's AY stepped by 22 050 samples a second while the machine takes 22 159 played 0.5 %
// sharp: 441.9 Hz.
TEST_F(AYToneTest, TheToneSoundsAtTheChipsPitchInBothTimingModes) {
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact timing" : "simplified timing");
        const std::vector<int16_t> recording = Record(exact);
        // From the first loud sample: a second for the freshly woken sink to settle, then two
        // and a half seconds of tone.
        size_t start = 0;
        while (start < recording.size() && std::abs(recording[start]) < 1000)
            ++start;
        const size_t from = start + sampleRate, to = from + sampleRate * 5 / 2;
        ASSERT_GE(recording.size(), to) << "recorded " << recording.size() << " samples";
        const std::vector<double> crossings = RisingCrossings(recording, from, to);
        ASSERT_GT(crossings.size(), 1000u);
        const double measured =
            sampleRate * double(crossings.size() - 1) / (crossings.back() - crossings.front());
        const ToneSteadiness steadiness = MeasureSteadiness(crossings, chipPitch);
        std::printf("%s: %.3f Hz (the chip's %.3f), worst second %.4f %%\n",
                    exact ? "exact" : "simplified", measured, chipPitch,
                    steadiness.worstSecond * 100);
        EXPECT_LT(steadiness.worstSecond, 0.0005);
    }
}

} // namespace
