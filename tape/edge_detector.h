#pragma once
// The edges of a tape's signal in a sound recording. The signal's middle is taken as halfway
// between two peak followers, which rise within a millisecond and fall back over seconds: a DC
// offset or a slow drift moves the middle with it, and a long pulse (a pause, a slow loader's
// pulse) holds its level without drooping. A Schmitt trigger at a share of the followers'
// half span gives the level, so that noise around the middle makes no edges, with a floor so
// that quiet hiss makes none either; each edge is timed where the signal last crossed the
// middle in its direction, between samples.
#include <cstdint>

class EdgeDetector {
  public:
    explicit EdgeDetector(uint32_t sampleRate);

    // One sample on the scale of 16-bit samples. True when the level changed at it: at the
    // first change, the level the recording starts at (started goes true); at each one after,
    // an edge at edgePosition (in samples from the recording's start, between samples).
    bool Sample(double value);

    bool started = false;
    bool level = false;
    double edgePosition = 0;

  private:
    double rise, fall; // the followers' steps toward the signal
    double high = 0, low = 0;
    double previous = 0; // the last sample less the middle
    double risingCrossing = 0, fallingCrossing = 0;
    uint64_t index = 0;
};
