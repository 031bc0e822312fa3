// The AY's output, one sample at a time: tone and noise counters stepped in fixed point,
// each channel's high time weighted by its level. Integer arithmetic only.
#include "sound/ay.h"
#include "sound/ay_state.h"

namespace {

// A tiny xorshift generator; the noise only needs an even chance of 0 and 255 on each draw.
uint32_t noiseRandomState = 0x2545F491u;

int32_t DrawNoiseOutput() {
    noiseRandomState ^= noiseRandomState << 13;
    noiseRandomState ^= noiseRandomState >> 17;
    noiseRandomState ^= noiseRandomState << 5;
    return (noiseRandomState & 0x80000000u) ? 255 : 0;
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
    int32_t mixer = ayRegisters[7];
    for (int channel = 0; channel < 3; ++channel) {
        if (mixer & (1 << channel)) {
            KeepCountAhead(toneCount[channel]);
            toneOutput[channel] = true;
        } else if (ayRegisters[8 + channel] == 0) {
            KeepCountAhead(toneCount[channel]);
        }
    }
    if ((mixer & 0x38) == 0x38) KeepCountAhead(noiseCount);
    mixMask = mixer | noiseOutput;
}

int32_t AYNextSample() {
    // Local copies, so that the step loop keeps its state in registers.
    int32_t countA = toneCount[0], countB = toneCount[1], countC = toneCount[2];
    bool outputA = toneOutput[0], outputB = toneOutput[1], outputC = toneOutput[2];
    int32_t highA = 0, highB = 0, highC = 0;
    const int32_t mixer = ayRegisters[7];
    int32_t gate = mixMask;
    int32_t noise = noiseCount;
    int32_t left = ayUnitsPerSample;
    while (left > 0) {
        int32_t step = noise < left ? noise : left;
        StepTone(countA, outputA, highA, tonePeriod[0], gate & 0x08, mixer & 1, step);
        StepTone(countB, outputB, highB, tonePeriod[1], gate & 0x10, mixer & 2, step);
        StepTone(countC, outputC, highC, tonePeriod[2], gate & 0x20, mixer & 4, step);
        noise -= step;
        if (noise <= 0) {
            noiseOutput = DrawNoiseOutput();
            gate = mixer | noiseOutput;
            noise += noisePeriod;
        }
        left -= step;
    }
    toneCount = {countA, countB, countC};
    toneOutput = {outputA, outputB, outputC};
    mixMask = gate;
    noiseCount = noise;
    AdvanceEnvelope();
    // Whole sample high at level 63 gives 31 per channel.
    return highA * channelLevel[0] / 65535 + highB * channelLevel[1] / 65535 +
           highC * channelLevel[2] / 65535;
}
