// One sample every tstatesPerSample T-states: the beeper level, plus the AY on 128K models.
#include "machine/models.h"
#include "machine/ports.h"
#include "sound/ay.h"
#include "sound/wave_output.h"

std::array<uint8_t, 48001> frameSamples;
int32_t frameSampleCount;
int32_t soundTickCalls;
int32_t sampleTstates;

void BeginSoundBlock() {
    AYBeginBlock();
    soundTickCalls = 0;
}

void TakeSamples() {
    while (sampleTstates >= tstatesPerSample) {
        uint8_t sample =
            static_cast<uint8_t>(currentModel != 0 ? beeperLevel + AYNextSample() : beeperLevel);
        // A frame that never ends (no EndOfFrame) must not run past the buffer.
        if (frameSampleCount < static_cast<int32_t>(frameSamples.size()))
            frameSamples[frameSampleCount++] = sample;
        sampleTstates -= tstatesPerSample;
    }
}
