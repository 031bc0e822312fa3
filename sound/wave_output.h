#pragma once
// Beeper and AY sampling in step with the processor, and the ring of 50 wave buffers.
#include <array>
#include <cstdint>

extern bool soundOpen;
extern int32_t waveBufferIndex;
extern std::array<uint8_t, 48001> frameSamples;
extern int32_t frameSampleCount;

void SoundTick(int32_t tstates);
bool OpenWaveOutput();
void CloseWaveOutput();
void QueueFirstWaveBuffers();
// The frame's hand-over (part of EndOfFrame): pads to 441 samples, queues the next buffer
// when sound is open, and always clears the frame's sample count.
void HandOverFrameSamples();
