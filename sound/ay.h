#pragma once
// The AY-3-8912: three tone channels, noise and envelope, one sample at a time.
//
// Time is fixed-point: one output sample lasts ayUnitsPerSample units (sound/ay_state.h), and
// one unit of a period register (8 chip clock cycles) lasts step units. Channels are indexed
// 0, 1, 2 for A, B, C.
#include <array>
#include <cstdint>

struct AY {
    std::array<int32_t, 16> registers = {};
    int32_t selected = 0; // the register the ports address, 0..15

    int32_t sampleRate = 0;
    double clock = 0; // Hz; 0 until AYInit
    double step = 0;

    std::array<int32_t, 3> tonePeriod = {}; // half period of the square wave, in units
    std::array<int32_t, 3> toneCount = {};  // units until the square wave next flips
    std::array<bool, 3> toneOutput = {};
    std::array<bool, 3> channelUsesEnvelope = {}; // bit 4 of the level register
    std::array<int32_t, 3> channelLevel = {};     // an entry of ayVolumeTable

    int32_t noisePeriod = 0, noiseCount = 0;
    int32_t noiseOutput = 255; // 0 or 255
    // Register 7 OR noiseOutput: bits 3, 4, 5 let channel A, B, C through when set.
    int32_t mixMask = 0;
    // The noise's random source: a tiny xorshift generator.
    uint32_t noiseRandomState = 0x2545F491u;

    int32_t envPeriod = 0, envCount = 0; // units per envelope step, units left in this step
    int32_t envPosition = 0;             // counts down from 31
    int32_t envAttack = 0;               // 0 or 31, XORed into the position
    bool envHold = false, envAlternate = false, envHolding = false;
    int32_t envLevel = 0; // an entry of ayVolumeTable

    bool operator==(const AY&) const = default;
};
extern AY ay;

// The clock in Hz and the samples a second the machine takes (MachineSampleRate), so that a
// tone sounds at the chip's pitch.
void AYInit(double clock, int32_t sampleRate);
void AYSetClock(double clock);
// A model of another sample rate was selected: the periods follow it, the sound goes on.
void AYSetSampleRate(int32_t sampleRate);
void AYBuildVolumeTable();
void AYReset();
void AYWriteRegister(int32_t reg, int32_t value);
void AYBeginBlock();
int32_t AYNextSample(); // 0..93
// The same sample, with what channels A, B and C give of it (0..31 each) in shares[0..2].
int32_t AYNextSampleApart(uint8_t* shares);
