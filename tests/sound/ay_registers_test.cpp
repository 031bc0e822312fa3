/*
 * Checks how register writes become the generator's internal state: masked values, periods in
 * fixed-point units, running counts and levels. The unit is ay.step, 262144 * sample rate / clock,
 * and a period is its register value times that step, rounded. Most tests read the state straight
 * after a write; only those about elapsed time or reset draw samples first.
 */
#include "sound/ay.h"
#include "sound/ay_state.h"

#include <gtest/gtest.h>

namespace {

class AYRegistersTest : public ::testing::Test {
  protected:
    void SetUp() override { AYInit(1773000.0, 22050); }
};

TEST_F(AYRegistersTest, StoresEachRegisterBackMasked) {
    // Coarse tone periods keep four bits, noise period and levels five. Register 13 keeps a full
    // 255 as a special case.
    const int32_t stored[16] = {255, 15, 255, 15,  255, 15,  31,  255,
                                31,  31, 31,  255, 255, 255, 255, 255};
    for (int32_t reg = 0; reg < 16; ++reg) {
        AYWriteRegister(reg, 255);
        EXPECT_EQ(ay.registers[reg], stored[reg]) << "register " << reg;
    }
    // Any other value loses its high bits, even one as close as 0xFE.
    AYWriteRegister(13, 0xFE);
    EXPECT_EQ(ay.registers[13], 0x0E);
    AYWriteRegister(8, 0x35);
    EXPECT_EQ(ay.registers[8], 0x15);
    AYWriteRegister(14, 0x1AB); // eight data lines
    EXPECT_EQ(ay.registers[14], 0xAB);
}

TEST_F(AYRegistersTest, BuildsThePublishedVolumeTable) {
    const std::array<int32_t, 32> published = {0,  0,  1,  1,  1,  1,  1,  1,  2,  2,  2,
                                               3,  3,  4,  4,  5,  6,  7,  9,  10, 12, 15,
                                               18, 21, 25, 29, 35, 42, 49, 59, 63, 63};
    EXPECT_EQ(ayVolumeTable, published);
    EXPECT_NEAR(ay.step, 3260.166497, 1e-6);
}

TEST_F(AYRegistersTest, DerivesPeriodsInUnitsWithZeroActingAsOne) {
    // The product is rounded, not the step: 256 * 3260.1665 gives 834603, while 256 * 3260 would
    // give 834560.
    const struct {
        int32_t fine, coarse, units;
    } tones[] = {{0, 0, 3260},   {1, 0, 3260},     {2, 0, 6520},
                 {0, 1, 834603}, {100, 0, 326017}, {255, 255, 13350382}};
    for (const auto& t : tones) {
        AYWriteRegister(2, t.fine);
        AYWriteRegister(3, t.coarse);
        EXPECT_EQ(ay.tonePeriod[1], t.units) << t.fine << " + 256 * " << t.coarse;
    }
    AYWriteRegister(6, 0);
    EXPECT_EQ(ay.noisePeriod, 3260);
    AYWriteRegister(6, 31);
    EXPECT_EQ(ay.noisePeriod, 101065);
    AYWriteRegister(11, 0);
    AYWriteRegister(12, 0);
    EXPECT_EQ(ay.envPeriod, 1630); // period 0 steps twice as fast as period 1
    AYWriteRegister(11, 1);
    EXPECT_EQ(ay.envPeriod, 3260);
    AYWriteRegister(11, 255);
    AYWriteRegister(12, 255);
    // The longest period, 65535 steps, still fits in an int32_t.
    EXPECT_EQ(ay.envPeriod, 213655011);
}

TEST_F(AYRegistersTest, RoundsPeriodsHalfToEven) {
    // A clock that makes one period unit exactly 2.5 fixed-point units.
    AYInit(22050.0 * 262144.0 / 2.5, 22050);
    // Must be exact, or the products below would not be true halves.
    ASSERT_EQ(ay.step, 2.5);
    EXPECT_EQ(ay.tonePeriod[0], 2); // period 0 acts as 1: 2.5 rounds to 2
    AYWriteRegister(0, 3);
    // Rounding halves up would also give 8 here; the 2 above and the 12 below tell the two rules
    // apart.
    EXPECT_EQ(ay.tonePeriod[0], 8); // 7.5
    AYWriteRegister(0, 5);
    EXPECT_EQ(ay.tonePeriod[0], 12); // 12.5
    EXPECT_EQ(ay.envPeriod, 1);      // round(2.5) / 2
}

TEST_F(AYRegistersTest, NewPeriodKeepsTheTimeSpentAndNeverLeavesACountBelowOne) {
    AYWriteRegister(0, 2);
    // The count moves by the change in period: 3260 + (6520 - 3260).
    EXPECT_EQ(ay.toneCount[0], 6520);
    AYWriteRegister(0, 0);
    EXPECT_EQ(ay.toneCount[0], 3260);
    AYWriteRegister(1, 1); // 834 603 units, so the count is far ahead
    // 20 samples use 20 * 32768 = 655360 units and leave 179243 of 834603.
    for (int i = 0; i < 20; ++i)
        AYNextSample();
    // The same shift would give 179243 - 831343, far below zero, so the count stops at 1.
    AYWriteRegister(1, 0); // back to 3260: the time already spent exceeds it
    EXPECT_EQ(ay.toneCount[0], 1);
}

TEST_F(AYRegistersTest, ResetClearsRegistersZeroToFourteenAndTheGenerator) {
    // 0x1D sets bit 4 of the level registers, so the channels use the envelope before the reset.
    for (int32_t reg = 0; reg < 16; ++reg)
        AYWriteRegister(reg, 0x1D);
    for (int i = 0; i < 50; ++i)
        AYNextSample();
    int32_t mixMaskBefore = ay.mixMask;
    AYReset();
    for (int32_t reg = 0; reg < 15; ++reg)
        EXPECT_EQ(ay.registers[reg], 0) << "register " << reg;
    // Register 15 is outside the reset.
    EXPECT_EQ(ay.registers[15], 0x1D);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(ay.tonePeriod[channel], 3260);
        EXPECT_EQ(ay.toneCount[channel], 3260);
        EXPECT_FALSE(ay.toneOutput[channel]);
        EXPECT_FALSE(ay.channelUsesEnvelope[channel]);
        EXPECT_EQ(ay.channelLevel[channel], 0);
    }
    EXPECT_EQ(ay.noisePeriod, 3260);
    EXPECT_EQ(ay.noiseCount, 3260);
    EXPECT_EQ(ay.noiseOutput, 255);
    // The mask outlives the reset although register 7 now reads 0.
    EXPECT_EQ(ay.mixMask, mixMaskBefore);
    EXPECT_EQ(ay.envPeriod, 1630);
    EXPECT_EQ(ay.envCount, 1630);
    EXPECT_EQ(ay.envPosition, 31);
    EXPECT_EQ(ay.envAttack, 0);
    EXPECT_FALSE(ay.envHold || ay.envAlternate || ay.envHolding);
    // Position 31 with no attack is the loudest step, yet the channels stay at level 0.
    EXPECT_EQ(ay.envLevel, 63);
}

} // namespace
