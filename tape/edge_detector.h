#pragma once
// The edges of a tape's signal in a sound recording. The signal's middle is taken as halfway
// between two peak followers, which rise within a millisecond and fall back over seconds: a DC
// offset or a slow drift moves the middle with it, and a long pulse (a pause, a slow loader's
// pulse) holds its level without drooping. A Schmitt trigger at a share of the followers'
// half span gives the level, so that noise around the middle makes no edges, with a floor (a
// share of the recording's loudest signal) so that hiss in the pauses makes none either; each
// edge is timed where the signal last crossed the
// middle in its direction, between samples.
#include <cstdint>

class EdgeDetector {
  public:
    // No change is smaller than quietest.
    EdgeDetector(uint32_t sampleRate, double quietest);

    // One sample on the scale of 16-bit samples. True when the level changed at it, to level,
    // at edgePosition (in samples from the recording's start, between samples). Before the
    // signal's first swing past the trigger the level is unknown: the first change gives the
    // level before it as the other one.
    bool Sample(double value);
    // The followers set before the first sample, from the recording's first few milliseconds:
    // hiss at its start then starts no level.
    void Prime(double highest, double lowest);

    bool started = false;
    bool level = false;
    double edgePosition = 0;

  private:
    double rise, fall; // the followers' steps toward the signal
    double quietest;
    double high = 0, low = 0;
    bool primed = false;
    double previous = 0; // the last sample less the middle
    double risingCrossing = 0, fallingCrossing = 0;
    uint64_t index = 0;
};
