// The AY's output, one sample at a time: tone and noise counters stepped in fixed point,
// each channel's high time weighted by its level. Integer arithmetic only.
#include "processor/hot_inline.h"
#include "sound/ay.h"
#include "sound/ay_state.h"

namespace {

// The noise only needs an even chance of 0 and 255 on each draw.
int32_t DrawNoiseOutput() {
    ay.noiseRandomState ^= ay.noiseRandomState << 13;
    ay.noiseRandomState ^= ay.noiseRandomState >> 17;
    ay.noiseRandomState ^= ay.noiseRandomState << 5;
    return (ay.noiseRandomState & 0x80000000u) ? 255 : 0;
}

// Keeps a counter a block ahead so that it does not run out while it is not being stepped.
void KeepCountAhead(int32_t& count) {
    if (count <= ayBlockUnits) count += ayBlockUnits;
}

// Runs one channel's square wave on through `step` units. While the channel passes the gate,
// the time its output is high is added to `high`; while the noise holds it low, the wave
// runs on regardless of the tone bit.
inline void StepTone(int32_t& count, bool& output, int32_t& high, int32_t period, bool passes,
                     bool toneOff, int32_t step) {
    if (count > step) {
        // No flip within the step, by far the most common case.
        count -= step;
        high += passes && output ? step : 0;
        return;
    }
    if (!passes) {
        count -= step;
        while (count <= 0) {
            count += period;
            if (count > 0) {
                output = !output;
                return;
            }
            count += period;
        }
        return;
    }
    if (output) high += count;
    count -= step;
    while (count <= 0) {
        count += period;
        if (count > 0) {
            if (!toneOff) output = !output;
            if (output) high += period;
            break;
        }
        // A whole period within the step: high for one half of it.
        count += period;
        high += period;
    }
    if (output) high -= count;
}

} // namespace

// Switched-off tones stay high (so their level alone can modulate them), and silent channels
// and switched-off noise do not flip.
void AYBeginBlock() {
    int32_t mixer = ay.registers[7];
    for (int channel = 0; channel < 3; ++channel) {
        if (mixer & (1 << channel)) {
            KeepCountAhead(ay.toneCount[channel]);
            ay.toneOutput[channel] = true;
        } else if (ay.registers[8 + channel] == 0) {
            KeepCountAhead(ay.toneCount[channel]);
        }
    }
    if ((mixer & 0x38) == 0x38) KeepCountAhead(ay.noiseCount);
    ay.mixMask = mixer | ay.noiseOutput;
}

namespace {

// Steps the tones, the noise and the envelope through one sample, giving each channel's high
// time in units. Local copies, so that the step loop keeps its state in registers.
HOT_INLINE void StepSample(int32_t& highA, int32_t& highB, int32_t& highC) {
    int32_t countA = ay.toneCount[0], countB = ay.toneCount[1], countC = ay.toneCount[2];
    bool outputA = ay.toneOutput[0], outputB = ay.toneOutput[1], outputC = ay.toneOutput[2];
    const int32_t mixer = ay.registers[7];
    int32_t gate = ay.mixMask;
    int32_t noise = ay.noiseCount;
    int32_t left = ayUnitsPerSample;
    while (left > 0) {
        int32_t step = noise < left ? noise : left;
        StepTone(countA, outputA, highA, ay.tonePeriod[0], gate & 0x08, mixer & 1, step);
        StepTone(countB, outputB, highB, ay.tonePeriod[1], gate & 0x10, mixer & 2, step);
        StepTone(countC, outputC, highC, ay.tonePeriod[2], gate & 0x20, mixer & 4, step);
        noise -= step;
        if (noise <= 0) {
            ay.noiseOutput = DrawNoiseOutput();
            gate = mixer | ay.noiseOutput;
            noise += ay.noisePeriod;
        }
        left -= step;
    }
    ay.toneCount = {countA, countB, countC};
    ay.toneOutput = {outputA, outputB, outputC};
    ay.mixMask = gate;
    ay.noiseCount = noise;
    AdvanceEnvelope();
}

// A channel's part of the sample: the whole sample high at level 63 gives 31.
HOT_INLINE int32_t ChannelShare(int32_t high, int channel) {
    return high * ay.channelLevel[channel] / 65535;
}

} // namespace

int32_t AYNextSample() {
    int32_t highA = 0, highB = 0, highC = 0;
    StepSample(highA, highB, highC);
    return ChannelShare(highA, 0) + ChannelShare(highB, 1) + ChannelShare(highC, 2);
}

int32_t AYNextSampleApart(uint8_t* shares) {
    int32_t highA = 0, highB = 0, highC = 0;
    StepSample(highA, highB, highC);
    shares[0] = uint8_t(ChannelShare(highA, 0));
    shares[1] = uint8_t(ChannelShare(highB, 1));
    shares[2] = uint8_t(ChannelShare(highC, 2));
    return shares[0] + shares[1] + shares[2];
}
