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
    std::array<int32_t, 3> count = toneCount;
    std::array<bool, 3> output = toneOutput;
    std::array<int32_t, 3> channelHighTime{};
    const int32_t mixer = ayRegisters[7];
    int32_t gate = mixMask;
    int32_t noise = noiseCount;
    int32_t left = ayUnitsPerSample;
    while (left > 0) {
        int32_t step = noise < left ? noise : left;
        for (int channel = 0; channel < 3; ++channel) {
            bool passes = gate & (8 << channel);
            if (count[channel] > step) {
                // No flip within the step, by far the most common case.
                count[channel] -= step;
                channelHighTime[channel] += passes && output[channel] ? step : 0;
                continue;
            }
            int32_t period = tonePeriod[channel];
            if (passes) {
                bool toneOff = mixer & (1 << channel);
                int32_t high = channelHighTime[channel];
                if (output[channel]) high += count[channel];
                count[channel] -= step;
                while (count[channel] <= 0) {
                    count[channel] += period;
                    if (count[channel] > 0) {
                        if (!toneOff) output[channel] = !output[channel];
                        if (output[channel]) high += period;
                        break;
                    }
                    // A whole period within the step: high for one half of it.
                    count[channel] += period;
                    high += period;
                }
                if (output[channel]) high -= count[channel];
                channelHighTime[channel] = high;
            } else {
                // The noise holds the channel low; the tone still runs on.
                count[channel] -= step;
                while (count[channel] <= 0) {
                    count[channel] += period;
                    if (count[channel] > 0) {
                        output[channel] = !output[channel];
                        break;
                    }
                    count[channel] += period;
                }
            }
        }
        noise -= step;
        if (noise <= 0) {
            noiseOutput = DrawNoiseOutput();
            gate = mixer | noiseOutput;
            noise += noisePeriod;
        }
        left -= step;
    }
    toneCount = count;
    toneOutput = output;
    mixMask = gate;
    noiseCount = noise;
    AdvanceEnvelope();
    // Whole sample high at level 63 gives 31 per channel.
    int32_t result = 0;
    for (int channel = 0; channel < 3; ++channel)
        result += channelHighTime[channel] * channelLevel[channel] / 65535;
    return result;
}
