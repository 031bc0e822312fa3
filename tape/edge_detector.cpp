#include "tape/edge_detector.h"

#include <algorithm>
#include <cmath>

namespace {
// The followers reach a new peak within about a millisecond (a click of a sample barely moves
// them) and let go of an old one over seconds, longer than the pauses between blocks.
constexpr double riseSeconds = 0.0005, fallSeconds = 4.0;
// The level changes when the signal passes this share of the half span beyond the middle.
constexpr double hysteresis = 0.35;

double Step(double seconds, uint32_t rate) {
    return 1 - std::exp(-1 / (seconds * rate));
}
} // namespace

EdgeDetector::EdgeDetector(uint32_t sampleRate, double quietest)
    : rise(Step(riseSeconds, sampleRate)), fall(Step(fallSeconds, sampleRate)), quietest(quietest) {
}

void EdgeDetector::Prime(double highest, double lowest) {
    high = highest;
    low = lowest;
    primed = true;
}

bool EdgeDetector::Sample(double value) {
    if (index == 0 && !primed) high = low = value;
    high += (value - high) * (value > high ? rise : fall);
    low += (value - low) * (value < low ? rise : fall);
    const double y = value - (high + low) / 2;
    const double threshold = std::max(quietest, hysteresis * (high - low) / 2);
    const double at = double(index);
    if (index > 0) {
        if (previous <= 0 && y > 0) risingCrossing = at - 1 + previous / (previous - y);
        if (previous >= 0 && y < 0) fallingCrossing = at - 1 + previous / (previous - y);
    }
    previous = y;
    ++index;
    const bool wanted = y > threshold ? true : y < -threshold ? false : level;
    if (!started) {
        if (std::fabs(y) <= threshold) return false;
        started = true;
    } else if (wanted == level) {
        return false;
    }
    level = wanted;
    edgePosition = wanted ? risingCrossing : fallingCrossing;
    return true;
}
