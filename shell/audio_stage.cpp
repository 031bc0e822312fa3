#include "shell/audio_stage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double fadeSeconds = 0.005;
// A frame lasts at most a second of real time (the slowest speed setting, unpaced frames
// are not played).
constexpr double largestFrameSeconds = 1.0;
// Some 443 samples make a frame; more would be cut off.
constexpr int largestFrameSamples = 2048;
// The machine's 8-bit levels at 16 bits: one level step is 256.
constexpr float levelScale = 256;

int16_t ToSample(float value) {
    return int16_t(std::clamp(std::lround(value), -32768L, 32767L));
}
} // namespace

AudioStage::AudioStage(int rate)
    : rate(rate), fadeLength(int(std::lround(rate * fadeSeconds))),
      resampler(rate, largestFrameSamples, largestFrameSeconds), dcBlocker(rate),
      resampled(size_t(resampler.LargestOutput())) {}

void AudioStage::SetVolume(int volume, bool muted) {
    // Squared, so that equal steps of the setting sound like roughly equal steps of loudness.
    const float share = float(std::clamp(volume, 0, 100)) / 100;
    targetGain = muted ? 0 : share * share;
}

void AudioStage::AddFrame(const FrameSound& sound, std::vector<int16_t>& out) {
    if (interrupted) {
        // The stream starts settled at the frame's mean level: a steady level is silence after
        // the coupling, and a tone starts centred rather than off to one side.
        float level = 0;
        for (int i = 0; i < sound.count; ++i)
            level += float(sound.samples[i]);
        if (sound.count > 0) level /= float(sound.count);
        resampler.Restart(level);
        dcBlocker.Settle(level);
        gain = 0;
        // The fade starts with the frame's first sample, not with the settled level before it.
        const double outputsPerPeriod =
            double(sound.realMicroseconds) * rate / 1e6 / std::max(sound.samplePeriods, 1.0);
        silentOutputs = int(resampler.StartDelay() * outputsPerPeriod);
        interrupted = false;
    }
    const int count = resampler.Resample(sound, resampled.data());
    const float glide = 1.0f / float(fadeLength);
    for (int i = 0; i < count; ++i) {
        if (silentOutputs > 0)
            --silentOutputs;
        else if (gain < targetGain)
            gain = std::min(targetGain, gain + glide);
        else if (gain > targetGain)
            gain = std::max(targetGain, gain - glide);
        out.push_back(ToSample(dcBlocker.Filter(resampled[size_t(i)]) * levelScale * gain));
    }
}

void AudioStage::Interrupt(int16_t lastPlayed, std::vector<int16_t>& out) {
    for (int i = 1; i <= fadeLength; ++i)
        out.push_back(ToSample(float(lastPlayed) * float(fadeLength - i) / float(fadeLength)));
    interrupted = true;
}
