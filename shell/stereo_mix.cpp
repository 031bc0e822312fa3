#include "shell/stereo_mix.h"

namespace {
constexpr float middleGain = 0.70710678f; // half the power on each speaker
constexpr Pan leftSide{1, 0}, middle{middleGain, middleGain}, rightSide{0, 1};
} // namespace

std::array<Pan, 3> AyPans(StereoMode mode) {
    switch (mode) {
    case StereoMode::Abc: return {leftSide, middle, rightSide};
    case StereoMode::Acb: return {leftSide, rightSide, middle};
    case StereoMode::Mono: break;
    }
    return {Pan{1, 1}, Pan{1, 1}, Pan{1, 1}};
}

void MixStereo(const FrameSound& sound, const std::array<Pan, 3>& pans, float* left, float* right) {
    if (!sound.ayShares) {
        for (int i = 0; i < sound.count; ++i)
            left[i] = right[i] = float(sound.samples[i]);
        return;
    }
    for (int i = 0; i < sound.count; ++i) {
        const uint8_t* shares = &sound.ayShares[3 * i];
        // What is not the AY's (the beeper, the tape) stays in the middle at its own level.
        float l = float(sound.samples[i] - shares[0] - shares[1] - shares[2]);
        float r = l;
        for (int channel = 0; channel < 3; ++channel) {
            l += pans[size_t(channel)].left * float(shares[channel]);
            r += pans[size_t(channel)].right * float(shares[channel]);
        }
        left[i] = l;
        right[i] = r;
    }
}
