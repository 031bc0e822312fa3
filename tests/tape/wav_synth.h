#pragma once
// WAV recordings of a tape made by the tests: the ROM's signal of some blocks as a square wave
// at any rate, each sample its mean over the sample's time, rounded a little as a tape deck's
// playback rounds it, with noise, a DC offset, either way up, on one channel or on several, in the
// sample formats recorders write.
#include "tape_builder.h"
#include "tape_signal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The ROM's blocks, each after a pause at the low level: pilot, the high first sync pulse, the
// low second one, each bit a high pulse and a low one, then the 945 T-state high tail.
inline std::vector<Hold> RomSignal(const std::vector<Bytes>& blocks, uint32_t pauseMs = 1000) {
    std::vector<Hold> holds;
    for (const Bytes& block : blocks) {
        AddHold(holds, false, uint64_t(pauseMs) * 3500);
        bool level = false;
        for (int i = 0; i < (block[0] < 128 ? 8063 : 3223); ++i, level = !level)
            AddHold(holds, level, 2168);
        AddHold(holds, true, 667);
        AddHold(holds, false, 735);
        for (uint8_t byte : block)
            for (int bit = 7; bit >= 0; --bit) {
                const uint64_t pulse = (byte >> bit) & 1 ? 1710 : 855;
                AddHold(holds, true, pulse);
                AddHold(holds, false, pulse);
            }
        AddHold(holds, true, 945);
    }
    AddHold(holds, false, uint64_t(pauseMs) * 3500);
    return holds;
}

struct WavShape {
    uint32_t rate = 44100;
    int bits = 16;         // 8, 16 or 24; 32 with floating
    bool floating = false; // 32-bit IEEE floats
    int channels = 1;      // the signal on signalChannel, faint noise on the others
    int signalChannel = 0; // unless oppositePhase: on every channel, odd ones inverted
    bool oppositePhase = false;
    bool upsideDown = false;  // high levels recorded below the middle
    double noise = 0;         // uniform, as a share of the amplitude
    double offset = 0;        // DC, as a share of full scale
    bool quietPauses = false; // holds of over 100 ms recorded as silence at the middle
    double amplitude = 0.5;   // of full scale
};

inline Bytes SynthWav(const std::vector<Hold>& holds, const WavShape& shape) {
    const int bytesPerSample = shape.floating ? 4 : shape.bits / 8;
    Bytes data;
    uint32_t random = 12345;
    auto noise = [&] {
        random = random * 1103515245 + 12345;
        return (double(random >> 8 & 0xFFFF) / 32768 - 1);
    };
    auto put = [&](double value) {
        value = std::clamp(value, -1.0, 32767.0 / 32768);
        if (shape.floating) {
            const float f = float(value);
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            data.insert(data.end(), b, b + 4);
        } else if (shape.bits == 8) {
            data.push_back(uint8_t(std::lround(128 + value * 127)));
        } else {
            const int64_t scaled = std::llround(value * (shape.bits == 16 ? 32767 : 8388607));
            PutLittle(data, uint32_t(scaled), bytesPerSample);
        }
    };
    // Each sample the mean level over its own time, as a recorder's filter leaves it, then
    // rounded by a one-pole low-pass of 15 microseconds.
    const double smoothing = 1 - std::exp(-1 / (shape.rate * 15e-6));
    const double samplePeriod = 3500000.0 / shape.rate;
    double smoothed = 0, holdStart = 0, end = 0;
    for (const Hold& hold : holds)
        end += double(hold.tstates);
    size_t at = 0;
    for (uint64_t n = 0;; ++n) {
        double from = double(n) * samplePeriod;
        const double to = from + samplePeriod;
        if (to > end) break;
        double mean = 0;
        while (from < to) {
            const Hold& hold = holds[at];
            const double holdEnd = holdStart + double(hold.tstates);
            const bool quiet = shape.quietPauses && hold.tstates > 350000;
            const double level = quiet ? 0 : (hold.level != shape.upsideDown ? 1 : -1);
            const double until = std::min(to, holdEnd);
            mean += level * (until - from) / samplePeriod;
            from = until;
            if (from >= holdEnd && at + 1 < holds.size()) {
                holdStart = holdEnd;
                ++at;
            }
        }
        smoothed += (mean - smoothed) * smoothing;
        const double signal = smoothed * shape.amplitude;
        for (int c = 0; c < shape.channels; ++c) {
            const double n1 = noise() * shape.noise * shape.amplitude;
            if (shape.oppositePhase)
                put((c % 2 ? -signal : signal) + n1 + shape.offset);
            else if (c == shape.signalChannel)
                put(signal + n1 + shape.offset);
            else
                put(noise() * 0.01);
        }
    }
    const uint16_t frame = uint16_t(bytesPerSample * shape.channels);
    Bytes file = {'R', 'I', 'F', 'F'};
    PutLittle(file, uint32_t(36 + data.size()), 4);
    Append(file, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0});
    PutLittle(file, shape.floating ? 3 : 1, 2);
    PutLittle(file, uint32_t(shape.channels), 2);
    PutLittle(file, shape.rate, 4);
    PutLittle(file, shape.rate * frame, 4);
    PutLittle(file, frame, 2);
    PutLittle(file, uint32_t(bytesPerSample * 8), 2);
    Append(file, {'d', 'a', 't', 'a'});
    PutLittle(file, uint32_t(data.size()), 4);
    Append(file, data);
    return file;
}
