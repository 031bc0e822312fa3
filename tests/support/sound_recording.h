#pragma once
// Measuring a recording of the sink's monitor: 16-bit samples at the sink's rate.
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

inline constexpr int sampleRate = 48000;

inline std::vector<int16_t> ReadRecording(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<int16_t> recording(size_t(bytes.size() / 2));
    std::memcpy(recording.data(), bytes.data(), recording.size() * 2);
    return recording;
}

// One channel of a recording of `channels` interleaved.
inline std::vector<int16_t> ChannelOf(const std::vector<int16_t>& recording, int channel,
                                      int channels) {
    std::vector<int16_t> samples;
    for (size_t i = size_t(channel); i < recording.size(); i += size_t(channels))
        samples.push_back(recording[i]);
    return samples;
}

// The amplitude of the signal's component at `frequency` (Goertzel).
inline double Amplitude(const std::vector<int16_t>& recording, size_t from, size_t to,
                        double frequency) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / sampleRate);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = recording[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(to - from);
}

// The frequency with the most energy, in 1 Hz steps.
inline double DominantFrequency(const std::vector<int16_t>& recording, size_t from, size_t to,
                                int lowest, int highest) {
    int best = lowest;
    for (int frequency = lowest; frequency <= highest; ++frequency)
        if (Amplitude(recording, from, to, frequency) > Amplitude(recording, from, to, best))
            best = frequency;
    return best;
}

// A square wave's swing in the machine's 8-bit levels, from its fundamental's amplitude
// (measured at its exact frequency): the coupling's droop and the band limit's ringing leave
// the fundamental as it was.
inline double SquareSwing(const std::vector<int16_t>& recording, size_t from, size_t to,
                          double frequency) {
    return Amplitude(recording, from, to, frequency) * M_PI / 2 / 256;
}

// Where the signal rises through zero, in samples, interpolated between the two around it.
inline std::vector<double> RisingCrossings(const std::vector<int16_t>& recording, size_t from,
                                           size_t to) {
    std::vector<double> crossings;
    for (size_t i = from + 1; i < to; ++i)
        if (recording[i - 1] < 0 && recording[i] >= 0)
            crossings.push_back(double(i - 1) + double(-recording[i - 1]) /
                                                    double(recording[i] - recording[i - 1]));
    return crossings;
}

// The largest change from one sample to the next.
inline int LargestStep(const std::vector<int16_t>& recording, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(recording[i] - recording[i - 1]));
    return largest;
}

// How far any second of a steady tone, measured from its rising crossings, lies off
// `frequency` (a share of it), and any one cycle off its length (in samples).
struct ToneSteadiness {
    double worstSecond = 0, worstCycle = 0;
};
inline ToneSteadiness MeasureSteadiness(const std::vector<double>& crossings, double frequency) {
    ToneSteadiness steadiness;
    const double cycle = sampleRate / frequency;
    for (size_t i = 1, secondStart = 0; i < crossings.size(); ++i) {
        steadiness.worstCycle =
            std::max(steadiness.worstCycle, std::abs(crossings[i] - crossings[i - 1] - cycle));
        if (crossings[i] - crossings[secondStart] >= sampleRate || i + 1 == crossings.size()) {
            const double measured =
                sampleRate * double(i - secondStart) / (crossings[i] - crossings[secondStart]);
            steadiness.worstSecond =
                std::max(steadiness.worstSecond, std::abs(measured / frequency - 1));
            secondStart = i;
        }
    }
    return steadiness;
}
