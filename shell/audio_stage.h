#pragma once
// The output stage's signal path, free of any device: each frame's 8-bit sample run
// resampled to the device rate, AC-coupled, scaled by the volume and turned into 16-bit
// signed samples, on one speaker or two; every start and stop of the stream a few
// milliseconds' fade.
#include "platform/platform.h"
#include "shell/audio_resampler.h"
#include "shell/dc_blocker.h"
#include "shell/stereo_mix.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class AudioStage {
  public:
    // One channel (the mono mix) or two, interleaved left and right.
    explicit AudioStage(int rate, int channels = 1);

    int Rate() const { return rate; }
    int Channels() const { return int(speakers.size()); }
    // Samples in a fade: a few milliseconds, short enough to pass unnoticed, long enough to
    // carry no click.
    int FadeLength() const { return fadeLength; }

    // Where the AY's channels sound on two speakers, from the next frame on.
    void SetStereoMode(StereoMode mode) { pans = AyPans(mode); }
    // Volume 0 to 100; the gain glides to a new setting over a fade's length.
    void SetVolume(int volume, bool muted);
    // Appends one frame's sound, Channels() samples per sample period. The first frame after
    // Interrupt fades in from silence.
    void AddFrame(const FrameSound& sound, std::vector<int16_t>& out);
    // The stream stops where `lastPlayed` (one sample per channel) was the last the device
    // got: a fade from it to silence is appended, and the next frame starts afresh.
    void Interrupt(std::span<const int16_t> lastPlayed, std::vector<int16_t>& out);
    // No frame since the last Interrupt (or since the stage was made).
    bool Interrupted() const { return interrupted; }

  private:
    struct Speaker {
        explicit Speaker(int rate);
        FrameResampler resampler;
        DcBlocker dcBlocker;
        std::vector<float> levels, resampled;
    };

    int rate;
    int fadeLength;
    std::vector<Speaker> speakers;
    std::array<Pan, 3> pans = AyPans(StereoMode::Mono);
    bool interrupted = true;
    int silentOutputs = 0; // still to pass before a fade in starts
    float gain = 0;        // what the samples are scaled by now
    float targetGain = 1;  // what the volume asks for
};
