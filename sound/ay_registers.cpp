// The AY register file and what each write does to the generator.
#include "sound/ay.h"
#include "sound/ay_state.h"

#include <cmath>

std::array<int32_t, 16> ayRegisters;

int32_t aySampleRate;
double ayClock;
double ayStep;
std::array<int32_t, 32> ayVolumeTable;

std::array<int32_t, 3> tonePeriod, toneCount, channelLevel;
std::array<bool, 3> toneOutput, channelUsesEnvelope;
int32_t noisePeriod, noiseCount, noiseOutput = 255;
int32_t mixMask;

namespace {

// Nearest integer, halves to even (the default rounding mode).
int32_t RoundToEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// A period register value in units; a value of 0 behaves as 1.
int32_t PeriodUnits(int32_t registerValue) {
    int32_t units = RoundToEven(registerValue * ayStep);
    return units != 0 ? units : RoundToEven(ayStep);
}

// A new period keeps the time already spent in the current one.
void ChangePeriod(int32_t& period, int32_t& count, int32_t newPeriod) {
    count += newPeriod - period;
    period = newPeriod;
    if (count <= 0) count = 1;
}

void WriteTonePeriod(int channel) {
    int32_t fine = 2 * channel, coarse = fine + 1;
    ayRegisters[coarse] &= 0x0F;
    ChangePeriod(tonePeriod[channel], toneCount[channel],
                 PeriodUnits(ayRegisters[fine] + 256 * ayRegisters[coarse]));
}

void WriteChannelLevel(int channel, int32_t value) {
    channelUsesEnvelope[channel] = value & 0x10;
    if (channelUsesEnvelope[channel])
        channelLevel[channel] = envLevel;
    else
        channelLevel[channel] = ayVolumeTable[value != 0 ? 2 * value + 1 : 0];
}

void WriteEnvelopePeriod() {
    int32_t units = RoundToEven((ayRegisters[11] + 256 * ayRegisters[12]) * ayStep);
    // Period 0 steps twice as fast as period 1.
    if (units == 0) units = RoundToEven(ayStep) / 2;
    ChangePeriod(envPeriod, envCount, units);
}

} // namespace

void AYInit(double clock, int32_t sampleRate) {
    aySampleRate = sampleRate;
    AYSetClock(clock);
    AYBuildVolumeTable();
    AYReset();
}

void AYSetClock(double clock) {
    ayClock = clock;
    ayStep = aySampleRate * 32768.0 * 8.0 / clock;
}

void AYSetSampleRate(int32_t sampleRate) {
    if (sampleRate == aySampleRate) return;
    aySampleRate = sampleRate;
    if (ayClock == 0) return; // AYInit derives everything
    AYSetClock(ayClock);
    for (int channel = 0; channel < 3; ++channel)
        WriteTonePeriod(channel);
    ChangePeriod(noisePeriod, noiseCount, PeriodUnits(ayRegisters[6]));
    WriteEnvelopePeriod();
}

// 1.5 dB per step from the top, which is first lifted by twelve steps of 0.2 dB and cut at 63.
void AYBuildVolumeTable() {
    double level = 63.0;
    for (int i = 0; i < 12; ++i)
        level *= 1.023292992;
    for (int i = 31; i >= 0; --i) {
        ayVolumeTable[i] = level > 63.0 ? 63 : RoundToEven(level);
        level /= 1.188502227;
    }
}

void AYReset() {
    tonePeriod = {};
    toneCount = {};
    toneOutput = {};
    channelUsesEnvelope = {};
    channelLevel = {};
    noisePeriod = noiseCount = 0;
    noiseOutput = 255;
    envPeriod = envCount = envPosition = envAttack = envLevel = 0;
    envHold = envAlternate = envHolding = false;
    // Register 15 is an I/O port and keeps its value.
    for (int32_t reg = 0; reg <= 14; ++reg)
        AYWriteRegister(reg, 0);
}

void AYWriteRegister(int32_t reg, int32_t value) {
    if (reg < 0 || reg > 15) return;
    ayRegisters[reg] = value & 0xFF; // the chip's data bus is eight bits wide
    switch (reg) {
    case 0:
    case 1: WriteTonePeriod(0); break;
    case 2:
    case 3: WriteTonePeriod(1); break;
    case 4:
    case 5: WriteTonePeriod(2); break;
    case 6:
        ayRegisters[6] &= 0x1F;
        ChangePeriod(noisePeriod, noiseCount, PeriodUnits(ayRegisters[6]));
        break;
    case 8:
    case 9:
    case 10:
        ayRegisters[reg] &= 0x1F;
        WriteChannelLevel(reg - 8, ayRegisters[reg]);
        break;
    case 11:
    case 12: WriteEnvelopePeriod(); break;
    case 13:
        // 255 leaves the envelope running as it is, and reads back as 255.
        if (ayRegisters[13] == 255) break;
        ayRegisters[13] &= 0x0F;
        RestartEnvelope(ayRegisters[13]);
        break;
    default: break; // 7 is read where it is used; 14 and 15 are I/O ports
    }
}
