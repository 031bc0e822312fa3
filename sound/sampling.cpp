// One sample every sampling.tstatesPerSample T-states: the beeper level, plus the AY on 128K
// models.
#include "sound/sampling.h"

#include "processor/clock.h"
#include "sound/ay.h"
#include "sound/beeper.h"

Sampling sampling;
Beeper beeper;

void BeginSoundBlock() {
    AYBeginBlock();
    sampling.tickCalls = 0;
}

bool samplingKeepsAyShares;

namespace {

// The counts are kept in locals: a store into the sample buffer could otherwise change them,
// as far as the compiler knows, and they would be read again after every sample.
template <bool keepShares> void TakeSamplesOf(int32_t inputLevel) {
    const int32_t period = sampling.tstatesPerSample;
    int32_t gathered = sampling.sampleTstates;
    int32_t count = sampling.frameSampleCount;
    [[maybe_unused]] int32_t shared = sampling.ayShareCount;
    while (gathered >= period) {
        // The T-state the sample was due: a beeper change later in the same instruction
        // (exact-hardware mode keeps its T-state) is not heard in it yet.
        const int64_t due = MachineTstates() - (gathered - period);
        const int32_t speaker = due < beeper.changeTstate ? beeper.levelBefore : beeper.level;
        const int32_t level = speaker + inputLevel;
        uint8_t sample;
        if constexpr (keepShares) {
            // Shares only while every sample of the frame so far has them.
            uint8_t spare[3];
            const bool kept = shared == count && shared < ayShareCapacity;
            sample = static_cast<uint8_t>(
                level + AYNextSampleApart(kept ? &sampling.frameAyShares[3 * shared] : spare));
            shared += kept;
        } else {
            sample = static_cast<uint8_t>(sampling.withAY ? level + AYNextSample() : level);
        }
        // A frame that never ends (no EndOfFrame) must not run past the buffer.
        if (count < static_cast<int32_t>(sampling.frameSamples.size()))
            sampling.frameSamples[count++] = sample;
        gathered -= period;
    }
    sampling.sampleTstates = gathered;
    sampling.frameSampleCount = count;
    if constexpr (keepShares) sampling.ayShareCount = shared;
}

} // namespace

void TakeSamples(int32_t inputLevel) {
    if (samplingKeepsAyShares && sampling.withAY)
        TakeSamplesOf<true>(inputLevel);
    else
        TakeSamplesOf<false>(inputLevel);
}
