// Stereo AY from the outside: a 128 snapshot holding a tone on each of the AY's three channels
// (each at its own pitch) opened by the real program with ABC or ACB stereo chosen, played
// through a private PulseAudio two-channel null sink and recorded from its monitor. Each
// channel's tone is measured on each speaker: a side channel on its own side alone, the middle
// one on both at equal level.
#include "ay_program.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

// Tone periods of A, B and C: 1 773 000 / (16 x period) gives 439.7, 659.6 and 989.4 Hz, whose
// odd harmonics stay clear of one another's fundamentals.
constexpr uint16_t tonePeriods[3] = {252, 168, 112};

// The strongest component within 1 % of `frequency`, in steps well within the measurement's
// resolution: the machine may play the AY a little off the chip's pitch.
double ToneAmplitude(const std::vector<int16_t>& samples, size_t from, size_t to,
                     double frequency) {
    double strongest = 0;
    for (double at = frequency * 0.99; at <= frequency * 1.01; at += 0.1)
        strongest = std::max(strongest, Amplitude(samples, from, to, at));
    return strongest;
}

// The three tones at level 15, without noise.
class StereoSoundTest : public e2e::AyProgramTest {
  protected:
    StereoSoundTest()
        : AyProgramTest(
              {tonePeriods[0], 0, tonePeriods[1], 0, tonePeriods[2], 0, 0, 0x38, 15, 15, 15}, 240) {
    }
    static void SetUpTestSuite() { StartSoundServer(2); }

    // Five seconds of the program playing the tones with the stored AYStereo, recorded from the
    // sink: left and right interleaved.
    std::vector<int16_t> Record(int stereoSetting) {
        return AyProgramTest::Record(
            "SoundEnabled=1\nInterruptDelay=20\nEmulatedModel=1\nAYStereo=" +
                std::to_string(stereoSetting) + "\n",
            5s);
    }
};

TEST_F(StereoSoundTest, EachChannelSoundsWhereTheChosenOrderPutsIt) {
    enum Place { Left, Middle, Right };
    const struct {
        int setting;
        const char* name;
        Place places[3]; // of A, B, C
    } cases[] = {
        {1, "ABC", {Left, Middle, Right}},
        {2, "ACB", {Left, Right, Middle}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> recording = Record(c.setting);
        // The program's stream is two-channel, as the server saw it.
        EXPECT_NE(sinkInputs.find("s16le 2ch"), std::string::npos) << sinkInputs;
        const std::vector<int16_t> left = ChannelOf(recording, 0, 2);
        const std::vector<int16_t> right = ChannelOf(recording, 1, 2);
        // From the first loud sample: a second for the freshly woken sink to settle, then two
        // seconds of the tones.
        size_t start = 0;
        while (start < left.size() && std::abs(left[start]) < 1000)
            ++start;
        const size_t from = start + sampleRate, to = from + sampleRate * 2;
        ASSERT_GE(left.size(), to) << "recorded " << left.size() << " sample periods";
        for (int channel = 0; channel < 3; ++channel) {
            const double pitch = 1773000.0 / (16 * tonePeriods[channel]);
            const double onLeft = ToneAmplitude(left, from, to, pitch);
            const double onRight = ToneAmplitude(right, from, to, pitch);
            std::printf("%s: channel %c at %.1f Hz: left %.0f, right %.0f\n", c.name, 'A' + channel,
                        pitch, onLeft, onRight);
            SCOPED_TRACE(std::string("channel ") + char('A' + channel));
            // A square wave of 31 levels (level 15) has a fundamental of 31 x 256 x 2 / pi.
            const double full = 31 * 256 * 2 / M_PI;
            switch (c.places[channel]) {
            case Left:
                EXPECT_NEAR(onLeft, full, full * 0.1);
                EXPECT_LT(onRight, full * 0.01);
                break;
            case Right:
                EXPECT_NEAR(onRight, full, full * 0.1);
                EXPECT_LT(onLeft, full * 0.01);
                break;
            case Middle:
                EXPECT_NEAR(onLeft, full * M_SQRT1_2, full * 0.1);
                EXPECT_NEAR(onRight, onLeft, onLeft * 0.02);
                break;
            }
        }
    }
}

} // namespace
