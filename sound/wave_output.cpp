// Placeholder until this part is built.
#include "sound/wave_output.h"
bool soundOpen;
int32_t waveBufferIndex, frameSampleCount;
std::array<uint8_t, 48001> frameSamples;
void SoundTick(int32_t) {}
bool OpenWaveOutput() { return false; }
void CloseWaveOutput() {}
void QueueFirstWaveBuffers() {}
void HandOverFrameSamples() {}
