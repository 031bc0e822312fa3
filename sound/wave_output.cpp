// The wave device and the ring of 50 buffers that carries one frame's samples each.
#include "sound/wave_output.h"

#include "platform/platform.h"
#include "platform/settings.h"
#include "sound/beeper.h"

#include <algorithm>
#include <string>

bool soundOpen;
int32_t waveBufferIndex;
std::array<std::array<uint8_t, waveBufferLength>, waveBufferCount> waveBuffers;

namespace {
// The frame in sample periods: its samples, plus the T-states gathered toward the next sample
// since the last frame ended, so that the frames' lengths add up to the machine's time.
double FrameSamplePeriods() {
    return sampling.frameSampleCount +
           double(sampling.sampleTstates - sampling.handedPhase) / sampling.tstatesPerSample;
}
} // namespace

bool OpenWaveOutput() {
    soundOpen = false;
    if (!ReadSettingFlag("SoundEnabled", true)) return false;
    std::string errorText;
    if (!currentPlatform->OpenWaveDevice(errorText)) {
        // CR LF as the message was written; the Qt message box shows it as one line break.
        currentPlatform->ShowMessage("Error initialising WaveOut device.\r\n\r\n" + errorText,
                                     MessageIcon::Exclamation);
        return false;
    }
    // A freshly opened device starts from silence in every buffer.
    for (auto& buffer : waveBuffers)
        buffer.fill(0);
    sampling.handedPhase = sampling.sampleTstates;
    soundOpen = true;
    return true;
}

void CloseWaveOutput() {
    currentPlatform->ResetWaveDevice();
    currentPlatform->CloseWaveDevice();
    soundOpen = false;
}

// Twelve buffers (240 ms) ahead of the device keep it playing through uneven frames.
void QueueFirstWaveBuffers() {
    for (int number = 1; number <= waveFirstQueued; ++number)
        currentPlatform->WriteWaveBuffer(waveBuffers[number - 1].data(), waveBufferLength);
    waveBufferIndex = waveFirstQueued;
}

void HandOverFrameSamples(int64_t realMicroseconds) {
    if (soundOpen && realMicroseconds > 0) {
        const bool shared =
            sampling.frameSampleCount > 0 && sampling.ayShareCount == sampling.frameSampleCount;
        currentPlatform->PlayFrameSound({sampling.frameSamples.data(), sampling.frameSampleCount,
                                         FrameSamplePeriods(), realMicroseconds,
                                         shared ? sampling.frameAyShares.data() : nullptr});
    }
    sampling.handedPhase = sampling.sampleTstates;
    if (soundOpen) {
        ++waveBufferIndex;
        if (sampling.frameSampleCount <= waveBufferLength) {
            // A frame without a single sample repeats what the beeper says now.
            uint8_t last = sampling.frameSampleCount > 0
                               ? sampling.frameSamples[sampling.frameSampleCount - 1]
                               : static_cast<uint8_t>(beeper.level);
            std::fill(sampling.frameSamples.begin() + sampling.frameSampleCount,
                      sampling.frameSamples.begin() + waveBufferLength, last);
        }
        auto& buffer = waveBuffers[waveBufferIndex - 1];
        std::copy_n(sampling.frameSamples.begin(), waveBufferLength, buffer.begin());
        currentPlatform->WriteWaveBuffer(buffer.data(), waveBufferLength);
        if (waveBufferIndex == waveBufferCount) waveBufferIndex = 0;
    }
    sampling.frameSampleCount = 0;
    sampling.ayShareCount = 0;
}
