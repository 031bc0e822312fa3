#pragma once
// The AY-3-8912: three tone channels, noise and envelope, one sample at a time.
#include <array>
#include <cstdint>

extern std::array<int32_t, 16> ayRegisters;

void AYInit(double clock, int32_t sampleRate);
void AYSetClock(double clock);
void AYBuildVolumeTable();
void AYReset();
void AYWriteRegister(int32_t reg, int32_t value);
void AYBeginBlock();
int32_t AYNextSample(); // 0..93
