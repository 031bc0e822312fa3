#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/wave_output.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class SamplingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AYInit(1773000.0, 22050);
        sampling.withAY = false; // the 48K
        sampling.tstatesPerSample = 158;
        beeper.level = 0;
        sampling.frameSampleCount = 0;
        sampling.sampleTstates = 0;
        sampling.tickCalls = 0;
    }
    // Every AY channel at level 15 with its tone and noise switched off: 93 once a block began.
    void SetLoudAY() {
        AYWriteRegister(7, 0x3F);
        for (int32_t reg : {8, 9, 10})
            AYWriteRegister(reg, 15);
    }
};

TEST_F(SamplingTest, CarriesTheRemainderOfTheTStatesIntoTheNextSample) {
    sampling.sampleTstates = 150;
    SoundTick(23);
    EXPECT_EQ(sampling.frameSampleCount, 1);
    EXPECT_EQ(sampling.sampleTstates, 15);
    SoundTick(4 * 158);
    EXPECT_EQ(sampling.frameSampleCount, 5);
    EXPECT_EQ(sampling.sampleTstates, 15);
}

TEST_F(SamplingTest, The48KSamplesTheBeeperAloneWhateverTheAYHolds) {
    SetLoudAY();
    for (int i = 0; i < 1600; ++i) {
        beeper.level = (i / 100) % 2 ? 31 : 0;
        SoundTick(158);
        ASSERT_EQ(sampling.frameSamples[sampling.frameSampleCount - 1], beeper.level)
            << "sample " << i;
    }
}

TEST_F(SamplingTest, A128KTypeModelAddsTheAYFromItsFirstBlockOn) {
    sampling.withAY = true; // a 128K type
    sampling.tstatesPerSample = 160;
    SetLoudAY();
    beeper.level = 31;
    for (int i = 0; i < 1799; ++i)
        SoundTick(160);
    EXPECT_EQ(sampling.frameSampleCount, 1799);
    for (int i = 799; i < 1799; ++i)
        ASSERT_EQ(sampling.frameSamples[i], 124) << "sample " << i;
}

TEST_F(SamplingTest, NeverWritesPastTheFrameBuffer) {
    sampling.tstatesPerSample = 1;
    SoundTick(48001 + 500);
    EXPECT_EQ(sampling.frameSampleCount, 48001);
    EXPECT_EQ(sampling.sampleTstates, 0);
}

class WaveOutputTest : public SamplingTest {
  protected:
    void SetUp() override {
        SamplingTest::SetUp();
        soundOpen = false;
        waveBufferIndex = 0;
    }
    // One frame of n samples, each holding the given value.
    void RunFrame(int samples, uint8_t value) {
        std::fill_n(sampling.frameSamples.begin(), samples, value);
        sampling.frameSampleCount = samples;
        HandOverFrameSamples();
    }
};

TEST_F(WaveOutputTest, DoesNotOpenTheDeviceWhenSoundIsDisabled) {
    TestPlatform().settings[{"Pelk", "Mirelt", "SoundEnabled"}] = "0";
    EXPECT_FALSE(OpenWaveOutput());
    EXPECT_FALSE(soundOpen);
    EXPECT_FALSE(TestPlatform().waveOpen);
    EXPECT_TRUE(TestPlatform().messages.empty());
}

TEST_F(WaveOutputTest, ReportsADeviceThatCannotBeOpenedAndRunsOnSilently) {
    TestPlatform().waveOpenFails = true;
    EXPECT_FALSE(OpenWaveOutput());
    EXPECT_FALSE(soundOpen);
    ASSERT_EQ(TestPlatform().messages.size(), 1u);
    EXPECT_EQ(TestPlatform().messages[0].text,
              "Error initialising WaveOut device.\r\n\r\nNo audio device");
    EXPECT_EQ(TestPlatform().messages[0].icon, MessageIcon::Exclamation);
    RunFrame(441, 31);
    EXPECT_TRUE(TestPlatform().waveWrites.empty());
    EXPECT_EQ(sampling.frameSampleCount, 0);
}

TEST_F(WaveOutputTest, QueuesTwelveSilentBuffersThenOneBufferPerFrameRoundTheRing) {
    ASSERT_TRUE(OpenWaveOutput());
    ASSERT_TRUE(soundOpen);
    QueueFirstWaveBuffers();
    auto& writes = TestPlatform().waveWrites;
    ASSERT_EQ(writes.size(), 12u);
    for (const auto& write : writes)
        EXPECT_EQ(write, std::vector<uint8_t>(441, 0));
    EXPECT_EQ(waveBufferIndex, 12);

    // Frame n carries the value n; buffers 13..50 and then 1 take them in turn.
    for (int frame = 1; frame <= 40; ++frame) {
        RunFrame(441, uint8_t(frame));
        int32_t buffer = frame <= 38 ? 12 + frame : frame - 38;
        EXPECT_EQ(waveBuffers[buffer - 1][0], frame) << "frame " << frame;
        EXPECT_EQ(waveBufferIndex, buffer == 50 ? 0 : buffer);
    }
    ASSERT_EQ(writes.size(), 52u);
    EXPECT_EQ(writes[12 + 37], std::vector<uint8_t>(441, 38));
    EXPECT_EQ(writes[12 + 39], std::vector<uint8_t>(441, 40));

    // A menu command restarts the queue: buffers 1 to 12 as they now are, then 13.
    QueueFirstWaveBuffers();
    EXPECT_EQ(writes[52], std::vector<uint8_t>(441, 39));
    RunFrame(441, 99);
    EXPECT_EQ(waveBuffers[12][0], 99);
    EXPECT_EQ(waveBufferIndex, 13);
}

TEST_F(WaveOutputTest, PadsShortFramesWithTheirLastSampleAndCutsLongOnes) {
    ASSERT_TRUE(OpenWaveOutput());
    for (int i = 0; i < 430; ++i)
        sampling.frameSamples[i] = uint8_t(i % 100);
    sampling.frameSampleCount = 430;
    HandOverFrameSamples();
    const auto& shortFrame = TestPlatform().waveWrites.back();
    ASSERT_EQ(shortFrame.size(), 441u);
    EXPECT_EQ(shortFrame[428], 28);
    for (int i = 429; i < 441; ++i)
        EXPECT_EQ(shortFrame[i], 29) << i;
    EXPECT_EQ(sampling.frameSampleCount, 0);

    for (int i = 0; i < 443; ++i)
        sampling.frameSamples[i] = i < 441 ? 5 : 77;
    sampling.frameSampleCount = 443;
    HandOverFrameSamples();
    EXPECT_EQ(TestPlatform().waveWrites.back(), std::vector<uint8_t>(441, 5));
    EXPECT_EQ(sampling.frameSampleCount, 0);

    // A frame without any sample sounds the beeper's present level.
    beeper.level = 31;
    RunFrame(0, 0);
    EXPECT_EQ(TestPlatform().waveWrites.back(), std::vector<uint8_t>(441, 31));
}

// The output stage gets every sample of each paced frame, and the frame's exact length in
// sample periods: 69 888 / 158 on the 48K, however the samples fall into frames, so the
// lengths add up to the machine's time. Unpaced frames and closed sound hand over nothing.
TEST_F(WaveOutputTest, HandsEachPacedFramesWholeRunToTheOutputStage) {
    ASSERT_TRUE(OpenWaveOutput());
    auto& played = TestPlatform().playedFrames;
    std::vector<int> counts;
    for (int frame = 0; frame < 12; ++frame) {
        beeper.level = frame % 2 ? 31 : 0;
        for (int t = 0; t < 69888; t += 23)
            SoundTick(std::min(23, 69888 - t));
        counts.push_back(sampling.frameSampleCount);
        HandOverFrameSamples(frame == 5 ? 0 : 20000);
    }
    ASSERT_EQ(played.size(), 11u);
    EXPECT_EQ(TestPlatform().waveWrites.size(), 12u) << "the ring of 441-byte buffers goes on";
    for (size_t i = 0; i < played.size(); ++i) {
        const int frame = int(i < 5 ? i : i + 1);
        EXPECT_EQ(played[i].samples,
                  std::vector<uint8_t>(size_t(counts[size_t(frame)]), frame % 2 ? 31 : 0));
        EXPECT_NEAR(played[i].samplePeriods, 69888.0 / 158, 1e-9) << "frame " << frame;
        EXPECT_EQ(played[i].realMicroseconds, 20000);
    }
    EXPECT_NE(std::find(counts.begin(), counts.end(), 443), counts.end());
    EXPECT_NE(std::find(counts.begin(), counts.end(), 442), counts.end());

    CloseWaveOutput();
    sampling.frameSampleCount = 442;
    HandOverFrameSamples(20000);
    EXPECT_EQ(played.size(), 11u);
}

class AyShareTest : public WaveOutputTest {
  protected:
    void TearDown() override { samplingKeepsAyShares = false; }

    // Frames of 443 samples of a 128 with the beeper high, handed over as paced frames.
    std::vector<RecordingPlatform::PlayedFrame> Run(int frames, bool keepShares) {
        samplingKeepsAyShares = keepShares;
        sampling.withAY = true;
        sampling.tstatesPerSample = 160;
        beeper.level = 31;
        TestPlatform().playedFrames.clear();
        for (int frame = 0; frame < frames; ++frame) {
            for (int i = 0; i < 443; ++i)
                SoundTick(160);
            HandOverFrameSamples(20000);
        }
        return TestPlatform().playedFrames;
    }
};

// Keeping the shares leaves every sample as it was, and each sample is the beeper plus its
// three shares: a tone on one channel is in that channel's share alone. The busy case plays
// tones on all three, noise on two and the envelope on one.
TEST_F(AyShareTest, KeepingTheSharesChangesNoSampleAndSplitsItByChannel) {
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> registers;
        int toneChannel; // -1: all busy
    } cases[] = {
        {"tone A", {{0, 60}, {7, 0x3E}, {8, 15}}, 0},
        {"tone B", {{2, 90}, {7, 0x3D}, {9, 15}}, 1},
        {"tone C", {{4, 120}, {7, 0x3B}, {10, 12}}, 2},
        {"busy",
         {{0, 200},
          {2, 45},
          {3, 1},
          {4, 30},
          {6, 5},
          {7, 0x20},
          {8, 0x10},
          {9, 15},
          {10, 12},
          {11, 100},
          {13, 14}},
         -1},
    };
    ASSERT_TRUE(OpenWaveOutput());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AYInit(1773000.0, 22050);
        for (const auto& [reg, value] : c.registers)
            AYWriteRegister(reg, value);
        const AY start = ay;
        const auto mono = Run(6, false);
        ay = start;
        const auto apart = Run(6, true);
        ASSERT_EQ(apart.size(), mono.size());
        std::array<bool, 3> sounded{};
        for (size_t frame = 0; frame < apart.size(); ++frame) {
            const auto& samples = apart[frame].samples;
            const auto& shares = apart[frame].ayShares;
            ASSERT_EQ(samples, mono[frame].samples) << "frame " << frame;
            EXPECT_TRUE(mono[frame].ayShares.empty());
            ASSERT_EQ(shares.size(), 3 * samples.size());
            for (size_t i = 0; i < samples.size(); ++i) {
                ASSERT_EQ(samples[i], 31 + shares[3 * i] + shares[3 * i + 1] + shares[3 * i + 2])
                    << "frame " << frame << " sample " << i;
                for (int channel = 0; channel < 3; ++channel) {
                    sounded[size_t(channel)] |= shares[3 * i + size_t(channel)] > 0;
                    if (c.toneChannel >= 0 && channel != c.toneChannel) {
                        ASSERT_EQ(shares[3 * i + size_t(channel)], 0);
                    }
                }
            }
        }
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(sounded[size_t(channel)], c.toneChannel < 0 || channel == c.toneChannel)
                << "channel " << channel;
    }
}

// Shares go with a frame only when every sample of it has them: none on the 48K, none in a
// frame that outruns the room for them or in which keeping them began late, and they come
// again with the next whole frame.
TEST_F(AyShareTest, OnlyAFrameWhoseEverySampleHasSharesHandsThemOver) {
    ASSERT_TRUE(OpenWaveOutput());
    AYWriteRegister(7, 0x3F);
    AYWriteRegister(8, 15);
    auto& played = TestPlatform().playedFrames;

    samplingKeepsAyShares = true;
    SoundTick(158 * 443);
    HandOverFrameSamples(20000);
    EXPECT_TRUE(played.back().ayShares.empty()) << "a 48K";

    sampling.withAY = true;
    sampling.tstatesPerSample = 160;
    SoundTick(160 * (ayShareCapacity + 1));
    HandOverFrameSamples(20000);
    EXPECT_TRUE(played.back().ayShares.empty()) << "a frame past the room for them";

    samplingKeepsAyShares = false;
    SoundTick(160 * 200);
    samplingKeepsAyShares = true;
    SoundTick(160 * 243);
    HandOverFrameSamples(20000);
    EXPECT_TRUE(played.back().ayShares.empty()) << "kept from the middle of a frame";

    SoundTick(160 * ayShareCapacity);
    HandOverFrameSamples(20000);
    EXPECT_EQ(played.back().ayShares.size(), 3u * ayShareCapacity);
}

TEST_F(WaveOutputTest, ClosingStopsAndClosesTheDevice) {
    ASSERT_TRUE(OpenWaveOutput());
    CloseWaveOutput();
    EXPECT_FALSE(soundOpen);
    EXPECT_EQ(TestPlatform().waveResets, 1);
    EXPECT_EQ(TestPlatform().waveCloses, 1);
    EXPECT_FALSE(TestPlatform().waveOpen);
}

} // namespace
