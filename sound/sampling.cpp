// One sample every tstatesPerSample T-states: the beeper level, plus the AY on 128K models.
#include "machine/models.h"
#include "machine/ports.h"
#include "processor/execute.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "tape/tape_deck.h"

std::array<uint8_t, 48001> frameSamples;
int32_t frameSampleCount;
int32_t soundTickCalls;
int32_t sampleTstates;

void BeginSoundBlock() {
    AYBeginBlock();
    soundTickCalls = 0;
}

namespace {
// The tape heard through the speaker, quieter than the beeper.
constexpr int32_t tapeNoiseLevel = 8;
} // namespace

void TakeSamples() {
    const bool hearTape = tapePlaying && tapeLoadingNoise;
    while (sampleTstates >= tstatesPerSample) {
        // The T-state the sample was due: a beeper change later in the same instruction
        // (exact-hardware mode keeps its T-state) is not heard in it yet.
        const int64_t due = MachineTstates() - (sampleTstates - tstatesPerSample);
        const int32_t beeper = due < beeperChangeTstate ? beeperLevelBefore : beeperLevel;
        int32_t level = beeper + (hearTape && TapeEarLevel() ? tapeNoiseLevel : 0);
        uint8_t sample = static_cast<uint8_t>(currentModel != 0 ? level + AYNextSample() : level);
        // A frame that never ends (no EndOfFrame) must not run past the buffer.
        if (frameSampleCount < static_cast<int32_t>(frameSamples.size()))
            frameSamples[frameSampleCount++] = sample;
        sampleTstates -= tstatesPerSample;
    }
}
