// The output stage's work per frame, mono against the two speakers of stereo: a busy 128 frame
// of 443 samples with the AY's shares, resampled to 48 000 Hz, coupled and scaled.
#include "bench/bench.h"
#include "shell/audio_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

BenchRow StageFrameCost(StereoMode mode, const char* name) {
    constexpr int count = 443, frames = 5000;
    std::vector<uint8_t> samples(count), shares(3 * count);
    for (int i = 0; i < count; ++i) {
        // Three square waves, interleaved by channel, flip every 8, 11 and 14 samples; with the
        // base of 31 a sample peaks at 31 + 3 * 31 = 124.
        for (int channel = 0; channel < 3; ++channel)
            shares[size_t(3 * i + channel)] = ((i / (8 + 3 * channel)) % 2) ? 31 : 0;
        samples[size_t(i)] = uint8_t(31 + shares[size_t(3 * i)] + shares[size_t(3 * i + 1)] +
                                     shares[size_t(3 * i + 2)]);
    }
    AudioStage stage(48000, ChannelsOf(mode));
    stage.SetStereoMode(mode);
    std::vector<int16_t> out;
    // Clearing the vector keeps its capacity, so 960 periods for two speakers, 1920 values, fit
    // without allocating inside the timed loop.
    out.reserve(2048);
    double best = 1e30;
    // The fastest of three attempts counts, being the least disturbed by other work on the
    // computer. The stage carries its state from one attempt to the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            out.clear();
            stage.AddFrame({samples.data(), count, 443.2, 20000, shares.data()}, out);
        }
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Seconds for 5000 frames become microseconds for one: 0.05 s gives 10.
    return {name, best * 1e6 / frames, "us/frame", "960 sample periods out"};
}

std::vector<BenchRow> AudioStageBench() {
    return {StageFrameCost(StereoMode::Mono, "output stage, mono"),
            StageFrameCost(StereoMode::Abc, "output stage, ABC stereo")};
}

} // namespace

MIRELT_BENCH(audio_stage, AudioStageBench);
