#pragma once
// Beeper and AY sampling in step with the processor: one sample every tstatesPerSample
// T-states, gathered for the frame's hand-over (sound/wave_output.h).
#include "processor/hot_inline.h"

#include <array>
#include <cstdint>

// A frame takes some 443 samples; past this many its AY shares are not kept.
inline constexpr int32_t ayShareCapacity = 512;

struct Sampling {
    // Set by the model: 158 on the 48K, 160 on the 128K types.
    int32_t tstatesPerSample = 158;
    bool withAY = false; // the 128K types mix the AY into every sample
    std::array<uint8_t, 48001> frameSamples = {};
    int32_t frameSampleCount = 0;
    int32_t tickCalls = 0;     // 0..799, calls since the last AY block
    int32_t sampleTstates = 0; // T-states gathered toward the next sample
    int32_t handedPhase = 0;   // sampleTstates when the last frame's samples were handed over
    // For stereo: what AY channels A, B and C gave of each sample, three bytes a sample, for
    // the first ayShareCount samples of the frame. A frame whose every sample has them hands
    // them over. Last, so that the fields above keep their places.
    int32_t ayShareCount = 0;
    std::array<uint8_t, 3 * ayShareCapacity> frameAyShares = {};

    bool operator==(const Sampling&) const = default;
};
extern Sampling sampling;

// What the speaker hears besides the beeper and the AY: the machine around the sound gives a
// type with a static Level(), asked once each time samples are due (spectrum/tape_hooks.h).
struct NoSoundInput {
    static int32_t Level() { return 0; }
};

// Keep the AY's shares of each sample (samplingKeepsAyShares, for stereo output): a choice of
// the desktop's, not part of the machine's value, that changes nothing the machine does.
extern bool samplingKeepsAyShares;

// After every instruction with its T-states: starts an AY block every 800 calls and takes a
// sample each time tstatesPerSample T-states have gathered. The rare work is out of line.
void BeginSoundBlock();
// The samples due, each the beeper (the level it had at the sample's T-state), the AY on the
// 128K types, and inputLevel.
void TakeSamples(int32_t inputLevel);
template <class Input = NoSoundInput> HOT_INLINE void SoundTick(int32_t tstates) {
    if (++sampling.tickCalls == 800) BeginSoundBlock();
    sampling.sampleTstates += tstates;
    if (sampling.sampleTstates >= sampling.tstatesPerSample) TakeSamples(Input::Level());
}
