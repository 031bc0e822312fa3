#pragma once
// The AY-3-8912: three tone channels, noise and envelope, one sample at a time.
#include <array>
#include <cstdint>

extern std::array<int32_t, 16> ayRegisters;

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
