#include "shell/audio_stage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

AudioStage::Speaker::Speaker(int rate)
    : resampler(rate, largestFrameSamples, largestFrameSeconds), dcBlocker(rate),
      levels(size_t(largestFrameSamples)), resampled(size_t(resampler.LargestOutput())) {}

AudioStage::AudioStage(int rate, int channels)
    : rate(rate), fadeLength(int(std::lround(rate * fadeSeconds))) {
    for (int channel = 0; channel < std::clamp(channels, 1, 2); ++channel)
        speakers.emplace_back(rate);
}

void AudioStage::SetVolume(int volume, bool muted) {
    // Squared, so that equal steps of the setting sound like roughly equal steps of loudness.
    const float share = float(std::clamp(volume, 0, 100)) / 100;
    targetGain = muted ? 0 : share * share;
}

void AudioStage::AddFrame(const FrameSound& given, std::vector<int16_t>& out) {
    FrameSound sound = given;
    sound.count = std::min(sound.count, largestFrameSamples);
    if (speakers.size() == 1)
        std::transform(sound.samples, sound.samples + sound.count, speakers[0].levels.begin(),
                       [](uint8_t sample) { return float(sample); });
    else
        MixStereo(sound, pans, speakers[0].levels.data(), speakers[1].levels.data());

    if (interrupted) {
        // The stream starts settled at the frame's mean level: a steady level is silence after
        // the coupling, and a tone starts centred rather than off to one side.
        for (Speaker& speaker : speakers) {
            float level =
                std::accumulate(speaker.levels.begin(), speaker.levels.begin() + sound.count, 0.0f);
            if (sound.count > 0) level /= float(sound.count);
            speaker.resampler.Restart(level);
            speaker.dcBlocker.Settle(level);
        }
        gain = 0;
        // The fade starts with the frame's first sample, not with the settled level before it.
        const double outputsPerPeriod =
            double(sound.realMicroseconds) * rate / 1e6 / std::max(sound.samplePeriods, 1.0);
        silentOutputs = int(speakers[0].resampler.StartDelay() * outputsPerPeriod);
        interrupted = false;
    }
    // Every speaker's resampler is given the same timing, so each makes as many samples.
    int count = 0;
    for (Speaker& speaker : speakers)
        count = speaker.resampler.Resample(sound, speaker.levels.data(), speaker.resampled.data());
    const float glide = 1.0f / float(fadeLength);
    for (int i = 0; i < count; ++i) {
        if (silentOutputs > 0)
            --silentOutputs;
        else if (gain < targetGain)
            gain = std::min(targetGain, gain + glide);
        else if (gain > targetGain)
            gain = std::max(targetGain, gain - glide);
        for (Speaker& speaker : speakers)
            out.push_back(ToSample(speaker.dcBlocker.Filter(speaker.resampled[size_t(i)]) *
                                   levelScale * gain));
    }
}

void AudioStage::Interrupt(std::span<const int16_t> lastPlayed, std::vector<int16_t>& out) {
    for (int i = 1; i <= fadeLength; ++i)
        for (size_t channel = 0; channel < speakers.size(); ++channel) {
            const int16_t from = channel < lastPlayed.size() ? lastPlayed[channel] : 0;
            out.push_back(ToSample(float(from) * float(fadeLength - i) / float(fadeLength)));
        }
    interrupted = true;
}
