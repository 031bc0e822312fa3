#include "shell/audio_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int phases = 256;        // kernel rows between two input samples, interpolated
constexpr int upsamplingTaps = 64; // kernel length while the output rate is the higher
constexpr int largestTaps = 256;   // for a machine run many times faster than real time
// The passband ends this far below the lower of the two Nyquist frequencies; the Kaiser
// window's transition band lies above it.
constexpr double passbandShare = 0.9;
constexpr double kaiserBeta = 7.5;

// The zeroth-order modified Bessel function, by its series.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}
} // namespace

FrameResampler::FrameResampler(int outputRate, int largestFrameSamples, double largestFrameSeconds)
    : outputRate(outputRate), largestOutput(int(std::ceil(largestFrameSeconds * outputRate)) + 1),
      history(size_t(largestFrameSamples + 2 * largestTaps + 8)),
      kernel(size_t((phases + 1) * largestTaps)) {
    BuildKernel(0.5 * passbandShare);
    Restart(0);
}

// Rows for the fractional positions 0, 1/phases, ..., 1, each normalised to a gain of exactly
// one so that a steady level comes out steady whatever the phase.
void FrameResampler::BuildKernel(double cutoff) {
    passband = cutoff;
    // Below the input's Nyquist frequency the kernel widens in proportion.
    taps =
        std::min(largestTaps, 2 * int(std::ceil(upsamplingTaps * 0.25 * passbandShare / cutoff)));
    const double half = taps / 2.0;
    const double windowScale = 1 / BesselI0(kaiserBeta);
    for (int phase = 0; phase <= phases; ++phase) {
        float* row = &kernel[size_t(phase * taps)];
        double sum = 0;
        for (int tap = 0; tap < taps; ++tap) {
            // Distance from the output position to the tap's input sample.
            double distance = double(phase) / phases + half - 1 - tap;
            double u = distance / half;
            double window =
                std::abs(u) >= 1 ? 0 : BesselI0(kaiserBeta * std::sqrt(1 - u * u)) * windowScale;
            double x = 2 * cutoff * distance;
            double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
            row[tap] = float(2 * cutoff * sinc * window);
            sum += row[tap];
        }
        for (int tap = 0; tap < taps; ++tap)
            row[tap] = float(row[tap] / sum);
    }
}

void FrameResampler::Restart(float level) {
    historyLength = taps + 2;
    std::fill_n(history.begin(), historyLength, level);
    // The first output lies just before the first new sample, far enough back that the
    // kernel's reach ahead of it is always in the history.
    position = historyLength - taps / 2 - 2;
    outputOwed = 0;
}

float FrameResampler::Interpolate(double at) const {
    const int whole = int(at);
    const double phase = (at - whole) * phases;
    const int row = int(phase);
    const float share = float(phase - row);
    const float* lower = &kernel[size_t(row * taps)];
    const float* upper = lower + taps;
    const float* input = &history[size_t(whole - taps / 2 + 1)];
    float sumLower = 0, sumUpper = 0;
    for (int tap = 0; tap < taps; ++tap) {
        sumLower += lower[tap] * input[tap];
        sumUpper += upper[tap] * input[tap];
    }
    return sumLower + (sumUpper - sumLower) * share;
}

int FrameResampler::Resample(const FrameSound& sound, const float* levels, float* out) {
    const double exactOutputs = double(sound.realMicroseconds) * outputRate / 1e6;
    if (exactOutputs <= 0 || sound.samplePeriods <= 0) return 0;
    const double step = sound.samplePeriods / exactOutputs; // input samples per output sample
    const double cutoff = 0.5 * passbandShare * std::min(1.0, 1 / step);
    if (std::abs(cutoff - passband) > passband * 0.01) {
        // A new speed: the stream goes on with the kernel that suits it.
        const float level = historyLength > 0 ? history[size_t(historyLength - 1)] : 0.0f;
        BuildKernel(cutoff);
        Restart(level);
    }

    const int count = std::min(sound.count, int(history.size()) - historyLength);
    std::copy_n(levels, count, history.begin() + historyLength);
    historyLength += count;

    outputOwed += exactOutputs;
    const int outputs = std::min(int(outputOwed), largestOutput);
    outputOwed -= int(outputOwed);
    // The kernel reaches taps / 2 samples ahead; a frame shorter than its stated length
    // holds the last reachable position rather than reading past the history.
    const double lastReachable = historyLength - taps / 2 - 1;
    for (int i = 0; i < outputs; ++i) {
        out[i] = Interpolate(std::min(position, lastReachable));
        position += step;
    }
    position = std::min(position, lastReachable + 1);

    // Keep only what the next frame's kernel can still reach.
    const int keepFrom = std::max(0, int(position) - taps / 2);
    std::memmove(history.data(), history.data() + keepFrom,
                 sizeof(float) * size_t(historyLength - keepFrom));
    historyLength -= keepFrom;
    position -= keepFrom;
    return outputs;
}
