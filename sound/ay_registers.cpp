// The AY register file and what each write does to the generator.
#include "sound/ay.h"
#include "sound/ay_state.h"

#include <cmath>

AY ay;
std::array<int32_t, 32> ayVolumeTable;

namespace {

// Nearest integer, halves to even (the default rounding mode).
int32_t RoundToEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// A period register value in units; a value of 0 behaves as 1.
int32_t PeriodUnits(int32_t registerValue) {
    int32_t units = RoundToEven(registerValue * ay.step);
    return units != 0 ? units : RoundToEven(ay.step);
}

// A new period keeps the time already spent in the current one.
void ChangePeriod(int32_t& period, int32_t& count, int32_t newPeriod) {
    count += newPeriod - period;
    period = newPeriod;
    if (count <= 0) count = 1;
}

void WriteTonePeriod(int channel) {
    int32_t fine = 2 * channel, coarse = fine + 1;
    ay.registers[coarse] &= 0x0F;
    ChangePeriod(ay.tonePeriod[channel], ay.toneCount[channel],
                 PeriodUnits(ay.registers[fine] + 256 * ay.registers[coarse]));
}

void WriteChannelLevel(int channel, int32_t value) {
    ay.channelUsesEnvelope[channel] = value & 0x10;
    if (ay.channelUsesEnvelope[channel])
        ay.channelLevel[channel] = ay.envLevel;
    else
        ay.channelLevel[channel] = ayVolumeTable[value != 0 ? 2 * value + 1 : 0];
}

void WriteEnvelopePeriod() {
    int32_t units = RoundToEven((ay.registers[11] + 256 * ay.registers[12]) * ay.step);
    // Period 0 steps twice as fast as period 1.
    if (units == 0) units = RoundToEven(ay.step) / 2;
    ChangePeriod(ay.envPeriod, ay.envCount, units);
}

} // namespace

void AYInit(double clock, int32_t sampleRate) {
    ay.sampleRate = sampleRate;
    AYSetClock(clock);
    AYBuildVolumeTable();
    AYReset();
}

void AYSetClock(double clock) {
    ay.clock = clock;
    ay.step = ay.sampleRate * 32768.0 * 8.0 / clock;
}

void AYSetSampleRate(int32_t sampleRate) {
    if (sampleRate == ay.sampleRate) return;
    ay.sampleRate = sampleRate;
    if (ay.clock == 0) return; // AYInit derives everything
    AYSetClock(ay.clock);
    for (int channel = 0; channel < 3; ++channel)
        WriteTonePeriod(channel);
    ChangePeriod(ay.noisePeriod, ay.noiseCount, PeriodUnits(ay.registers[6]));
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
    ay.tonePeriod = {};
    ay.toneCount = {};
    ay.toneOutput = {};
    ay.channelUsesEnvelope = {};
    ay.channelLevel = {};
    ay.noisePeriod = ay.noiseCount = 0;
    ay.noiseOutput = 255;
    ay.envPeriod = ay.envCount = ay.envPosition = ay.envAttack = ay.envLevel = 0;
    ay.envHold = ay.envAlternate = ay.envHolding = false;
    // Register 15 is an I/O port and keeps its value.
    for (int32_t reg = 0; reg <= 14; ++reg)
        AYWriteRegister(reg, 0);
}

void AYWriteRegister(int32_t reg, int32_t value) {
    if (reg < 0 || reg > 15) return;
    ay.registers[reg] = value & 0xFF; // the chip's data bus is eight bits wide
    switch (reg) {
    case 0:
    case 1: WriteTonePeriod(0); break;
    case 2:
    case 3: WriteTonePeriod(1); break;
    case 4:
    case 5: WriteTonePeriod(2); break;
    case 6:
        ay.registers[6] &= 0x1F;
        ChangePeriod(ay.noisePeriod, ay.noiseCount, PeriodUnits(ay.registers[6]));
        break;
    case 8:
    case 9:
    case 10:
        ay.registers[reg] &= 0x1F;
        WriteChannelLevel(reg - 8, ay.registers[reg]);
        break;
    case 11:
    case 12: WriteEnvelopePeriod(); break;
    case 13:
        // 255 leaves the envelope running as it is, and reads back as 255.
        if (ay.registers[13] == 255) break;
        ay.registers[13] &= 0x0F;
        RestartEnvelope(ay.registers[13]);
        break;
    default: break; // 7 is read where it is used; 14 and 15 are I/O ports
    }
}
