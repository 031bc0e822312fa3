#pragma once
// Where the AY's three channels sound: all in the middle (the mono mix), or spread over two
// speakers in the ABC or ACB order of the stereo machines and add-ons. The beeper and the tape
// noise always sound in the middle.
#include "platform/platform.h"

#include <array>

// The numbers are what the setting stores.
enum class StereoMode { Mono = 0, Abc = 1, Acb = 2 };
inline constexpr StereoMode lastStereoMode = StereoMode::Acb;

inline int ChannelsOf(StereoMode mode) {
    return mode == StereoMode::Mono ? 1 : 2;
}

// A channel's gain at the left and the right speaker.
struct Pan {
    float left, right;
};

// The pans of AY channels A, B and C: a side channel at full level on its side alone, the
// middle one as loud in all (equal power on both speakers). Mono gives each full level in
// the middle.
std::array<Pan, 3> AyPans(StereoMode mode);

// One frame's samples as the left and right speakers' levels, `sound.count` of each. Without
// the AY's shares (a 48K, or mono sampling) both carry the samples as they are.
void MixStereo(const FrameSound& sound, const std::array<Pan, 3>& pans, float* left, float* right);
