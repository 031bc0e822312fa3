/*
 * Steps the AY's envelope one position per sample and compares its course with small functions
 * that give the expected index at any step. The position counts down from 31, and XOR with
 * envAttack turns a falling ramp into a rising one. Writing register 13 restarts the envelope, so
 * a test can begin a new shape without another AYInit.
 */
#include "sound/ay.h"
#include "sound/ay_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Envelope index (0 silent .. 31 loudest) at step k after a restart.
int32_t FallingRepeat(int k) {
    return 31 - k % 32;
}
int32_t RisingRepeat(int k) {
    return k % 32;
}
int32_t TriangleDownFirst(int k) {
    // Odd ramps run the other way: step 31 gives 0, step 32 gives 0 again and step 33 gives 1.
    return (k / 32) % 2 == 0 ? 31 - k % 32 : k % 32;
}
int32_t TriangleUpFirst(int k) {
    return (k / 32) % 2 == 0 ? k % 32 : 31 - k % 32;
}
int32_t FallThenLow(int k) {
    return k < 32 ? 31 - k : 0;
}
int32_t FallThenHigh(int k) {
    return k < 32 ? 31 - k : 31;
}
int32_t RiseThenHigh(int k) {
    return k < 32 ? k : 31;
}
int32_t RiseThenLow(int k) {
    return k < 32 ? k : 0;
}

class AYEnvelopeTest : public ::testing::Test {
  protected:
    // A clock that makes one period unit exactly a quarter of a sample, so that envelope
    // period 4 moves the envelope one step per sample.
    void SetUp() override {
        // The period unit becomes 8192 fixed-point units, and a sample is 32768.
        AYInit(22050.0 * 32.0, 22050);
        AYWriteRegister(11, 4);
    }
};

TEST_F(AYEnvelopeTest, EachShapeRunsItsRampsAndShapesZeroToSevenMatchEightToFifteen) {
    using Envelope = int32_t (*)(int);
    const Envelope shapes[16] = {
        FallingRepeat, FallThenLow,  TriangleDownFirst, FallThenHigh, // 0-3 as 8-11
        RisingRepeat,  RiseThenHigh, TriangleUpFirst,   RiseThenLow,  // 4-7 as 12-15
        FallingRepeat, FallThenLow,  TriangleDownFirst, FallThenHigh, // 8-11
        RisingRepeat,  RiseThenHigh, TriangleUpFirst,   RiseThenLow,  // 12-15
    };
    ASSERT_EQ(ay.envPeriod, 32768);
    AYWriteRegister(8, 0x10); // channel A follows the envelope
    for (int32_t shape = 0; shape < 16; ++shape) {
        AYWriteRegister(13, shape);
        // Collected as text, so a failure shows the whole course of a shape at once.
        std::string got, expected;
        // 100 steps cover three ramps of 32 and the start of a fourth, enough to tell repeating,
        // alternating and holding apart.
        for (int k = 0; k < 100; ++k) {
            // Read before AYNextSample, so that step 0 is the state right after the restart.
            got += std::to_string(ay.envAttack ^ ay.envPosition) + " ";
            expected += std::to_string(shapes[shape](k)) + " ";
            ASSERT_EQ(ay.envLevel, ayVolumeTable[ay.envAttack ^ ay.envPosition]);
            ASSERT_EQ(ay.channelLevel[0], ay.envLevel);
            AYNextSample();
        }
        EXPECT_EQ(got, expected) << "shape " << shape;
    }
}

TEST_F(AYEnvelopeTest, EveryWriteToThirteenRestartsTheEnvelopeButTwoFiftyFiveDoesNot) {
    AYWriteRegister(13, 9);
    // Shape 9 has fallen to 0 after 32 steps, so after 40 it is holding.
    for (int i = 0; i < 40; ++i)
        AYNextSample();
    ASSERT_TRUE(ay.envHolding);
    AYWriteRegister(13, 9);
    EXPECT_EQ(ay.envPosition, 31);
    EXPECT_EQ(ay.envCount, ay.envPeriod);
    EXPECT_FALSE(ay.envHolding);
    EXPECT_EQ(ay.envLevel, 63);

    for (int i = 0; i < 5; ++i)
        AYNextSample();
    // Five steps after the restart the position is 26.
    int32_t position = ay.envPosition, count = ay.envCount, level = ay.envLevel;
    AYWriteRegister(13, 255);
    EXPECT_EQ(ay.registers[13], 255);
    EXPECT_EQ(ay.envPosition, position);
    EXPECT_EQ(ay.envCount, count);
    EXPECT_EQ(ay.envLevel, level);
    // The envelope runs on from 26 to 25 as if nothing had been written.
    AYNextSample();
    EXPECT_EQ(ay.envPosition, position - 1);
}

TEST_F(AYEnvelopeTest, LevelsSixteenToThirtyOneFollowTheEnvelopeWhateverTheirLowBits) {
    AYWriteRegister(13, 12); // rising from silence
    // All three have bit 4 set. The envelope is still at index 0, so a channel that used the low
    // bits of 21 or 31 would not match.
    for (int32_t value : {16, 21, 31}) {
        AYWriteRegister(9, value);
        EXPECT_EQ(ay.channelLevel[1], ay.envLevel) << value;
    }
    for (int i = 0; i < 20; ++i)
        AYNextSample();
    // The channel follows the moving envelope without another write to register 9.
    EXPECT_EQ(ay.channelLevel[1], ayVolumeTable[20]);
    AYWriteRegister(9, 15);
    EXPECT_EQ(ay.channelLevel[1], 63);
}

} // namespace
