#pragma once
// The AY generator's state, shared by its register, sample and envelope code.
//
// Time is fixed-point: one output sample lasts ayUnitsPerSample units, and one unit of a
// period register (8 chip clock cycles) lasts ayStep units. Channels are indexed 0, 1, 2 for
// A, B, C.
#include <array>
#include <cstdint>

inline constexpr int32_t ayUnitsPerSample = 32768;
// AYBeginBlock runs every 800 instructions; it keeps idle counters this far ahead (400 samples).
inline constexpr int32_t ayBlockUnits = 400 * ayUnitsPerSample;

extern int32_t aySampleRate;
extern double ayClock; // Hz; 0 until AYInit
extern double ayStep;
extern std::array<int32_t, 32> ayVolumeTable;

extern std::array<int32_t, 3> tonePeriod; // half period of the square wave, in units
extern std::array<int32_t, 3> toneCount;  // units until the square wave next flips
extern std::array<bool, 3> toneOutput;
extern std::array<bool, 3> channelUsesEnvelope; // bit 4 of the level register
extern std::array<int32_t, 3> channelLevel;     // an entry of ayVolumeTable

extern int32_t noisePeriod, noiseCount;
extern int32_t noiseOutput; // 0 or 255
// Register 7 OR noiseOutput: bits 3, 4, 5 let channel A, B, C through when set.
extern int32_t mixMask;

extern int32_t envPeriod, envCount; // units per envelope step, units left in this step
extern int32_t envPosition;         // counts down from 31
extern int32_t envAttack;           // 0 or 31, XORed into the position
extern bool envHold, envAlternate, envHolding;
extern int32_t envLevel; // an entry of ayVolumeTable

// Register 13 written with a shape (0..15): the envelope starts again at step 31.
void RestartEnvelope(int32_t shape);
// Advances the envelope by one sample.
void AdvanceEnvelope();
