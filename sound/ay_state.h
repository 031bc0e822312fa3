#pragma once
// What the AY generator's register, sample and envelope code share.
#include "sound/ay.h"

#include <array>
#include <cstdint>

inline constexpr int32_t ayUnitsPerSample = 32768;
// AYBeginBlock runs every 800 instructions; it keeps idle counters this far ahead (400 samples).
inline constexpr int32_t ayBlockUnits = 400 * ayUnitsPerSample;

// The chip's 32 output levels (derived from constants by AYBuildVolumeTable).
extern std::array<int32_t, 32> ayVolumeTable;

// Register 13 written with a shape (0..15): the envelope starts again at step 31.
void RestartEnvelope(int32_t shape);
// Advances the envelope by one sample.
void AdvanceEnvelope();
