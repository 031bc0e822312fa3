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
    std::array<int32_t, 3> channelHighTime{};
    int32_t mixer = ayRegisters[7];
    int32_t left = ayUnitsPerSample;
    while (left > 0) {
        int32_t step = noiseCount < left ? noiseCount : left;
        for (int channel = 0; channel < 3; ++channel) {
            int32_t& count = toneCount[channel];
            int32_t period = tonePeriod[channel];
            bool& output = toneOutput[channel];
            if (mixMask & (8 << channel)) {
                bool toneOff = mixer & (1 << channel);
                int32_t& high = channelHighTime[channel];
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
            } else {
                // The noise holds the channel low; the tone still runs on.
                count -= step;
                while (count <= 0) {
                    count += period;
                    if (count > 0) {
                        output = !output;
                        break;
                    }
                    count += period;
                }
            }
        }
        noiseCount -= step;
        if (noiseCount <= 0) {
            noiseOutput = DrawNoiseOutput();
            mixMask = mixer | noiseOutput;
            noiseCount += noisePeriod;
        }
        left -= step;
    }
    AdvanceEnvelope();
    // Whole sample high at level 63 gives 31 per channel.
    int32_t result = 0;
    for (int channel = 0; channel < 3; ++channel)
        result += channelHighTime[channel] * channelLevel[channel] / 65535;
    return result;
}
