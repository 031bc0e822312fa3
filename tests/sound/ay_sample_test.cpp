/*
 * Checks the mixed samples from AYNextSample, with AYBeginBlock called before the first and then
 * every 40 samples. A channel at level 15 adds 31 while its gate is open and 0 while it is shut,
 * so tone and noise can be recognised from the sample values alone.
 */
#include "sound/ay.h"
#include "sound/ay_state.h"

#include <gtest/gtest.h>

namespace {

class AYSampleTest : public ::testing::Test {
  protected:
    void SetUp() override { AYInit(1773000.0, 22050); }
};

TEST_F(AYSampleTest, SwitchedOffTonesAtLevelFifteenGiveNinetyThreeFromTheFirstBlockOn) {
    AYWriteRegister(7, 0x3F);
    for (int32_t reg : {8, 9, 10})
        AYWriteRegister(reg, 15);
    AYBeginBlock();
    for (int i = 0; i < 2000; ++i) {
        if (i % 40 == 39) AYBeginBlock();
        // Three open channels at 31 each.
        ASSERT_EQ(AYNextSample(), 93) << "sample " << i;
    }
}

TEST_F(AYSampleTest, AToneIsASquareWaveOfItsPeriodAndLevelZeroIsSilent) {
    // Period 100: 1773000 / (16 * 100) = 1108.1 Hz, a cycle of 19.9 samples.
    AYWriteRegister(0, 100);
    AYWriteRegister(7, 0x3E); // tone A only, no noise
    AYWriteRegister(8, 15);
    AYBeginBlock();
    int rises = 0, sum = 0, previous = 0;
    // 22050 samples are one second, so the number of rises is the frequency in Hz.
    for (int i = 0; i < 22050; ++i) {
        if (i % 40 == 39) AYBeginBlock();
        int sample = AYNextSample();
        ASSERT_LE(sample, 31);
        // Counts crossings of the middle, since a sample in which the tone switches can lie
        // between 0 and 31.
        if (sample > 15 && previous <= 15) ++rises;
        sum += sample;
        previous = sample;
    }
    EXPECT_NEAR(rises, 1108, 2);
    EXPECT_NEAR(sum / 22050.0, 15.5, 0.5);

    AYWriteRegister(8, 0);
    for (int i = 0; i < 2000; ++i) {
        if (i % 40 == 39) AYBeginBlock();
        // Silence starts with the very next sample, before another block begins.
        ASSERT_EQ(AYNextSample(), 0);
    }
}

TEST_F(AYSampleTest, NoiseGatesAChannelOnAndOffAtRandom) {
    AYWriteRegister(6, 31);
    AYWriteRegister(7, 0x37); // channel A: tone off, noise on
    AYWriteRegister(8, 15);
    AYBeginBlock();
    int high = 0, low = 0;
    for (int i = 0; i < 22050; ++i) {
        if (i % 40 == 39) AYBeginBlock();
        int sample = AYNextSample();
        if (sample == 31) ++high;
        if (sample == 0) ++low;
    }
    // A draw every 31 * 3260 units, about three samples, so most samples see one draw.
    EXPECT_GT(high, 22050 / 4);
    // A quarter is a loose bound: samples that contain a switch may count as neither.
    EXPECT_GT(low, 22050 / 4);
}

} // namespace
