#pragma once
// The ring of 50 wave buffers, and the hand-over of each frame's whole sample run to the output
// stage.
#include "sound/sampling.h"

#include <array>
#include <cstdint>

inline constexpr int waveBufferLength = 441; // 20 ms at 22 050 Hz
inline constexpr int waveBufferCount = 50;
inline constexpr int waveFirstQueued = 12; // buffers queued ahead when the device starts

extern bool soundOpen;
extern int32_t waveBufferIndex; // number (1..50) of the buffer queued last; 0 before buffer 1
extern std::array<std::array<uint8_t, waveBufferLength>, waveBufferCount> waveBuffers;

// Reads SoundEnabled; opens the device (showing its error on failure) and sets soundOpen.
bool OpenWaveOutput();
void CloseWaveOutput();
void QueueFirstWaveBuffers();
// The frame's hand-over (part of EndOfFrame): pads to 441 samples, queues the next buffer
// when sound is open, and always clears the frame's sample count. A frame that lasts
// realMicroseconds (0: an unpaced frame, which is not played) first hands its whole sample
// run to the output stage, which plays every sample of it in exactly that time.
void HandOverFrameSamples(int64_t realMicroseconds = 0);
