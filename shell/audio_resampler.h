#pragma once
// The machine's sample runs, frame by frame, at the sound device's rate: windowed-sinc
// interpolation (no nearest-sample steps, so no images of the machine's sampling rate), each
// frame's length in sample periods mapped onto exactly its real time, and the sample times
// running on across frames without a jump.
#include "platform/platform.h"

#include <vector>

class FrameResampler {
  public:
    // Frames of up to largestFrameSamples samples and largestFrameSeconds of real time.
    FrameResampler(int outputRate, int largestFrameSamples, double largestFrameSeconds);

    // A new stream settled at `level` (after a stall, a reset, or unpaced frames).
    void Restart(float level);
    // Resamples one frame's `levels` (sound.count of them, one speaker's, timed as `sound`)
    // into `out` and returns how many output samples it made: the frame's real time at the
    // output rate, the fraction owed carried to the next frame.
    int Resample(const FrameSound& sound, const float* levels, float* out);
    // How many input samples after a restart's first output the first new sample comes: the
    // kernel's reach ahead.
    double StartDelay() const { return taps / 2 + 2; }
    // The most output samples one frame can make.
    int LargestOutput() const { return largestOutput; }

  private:
    void BuildKernel(double passband);
    float Interpolate(double position) const;

    int outputRate;
    int largestOutput;
    std::vector<float> history; // input samples, oldest first
    int historyLength = 0;
    double position = 0;       // where in history the next output sample lies
    double outputOwed = 0;     // the fraction of an output sample carried from earlier frames
    int taps = 0;              // the kernel's length in input samples
    double passband = 0;       // the cut-off the kernel was built for, cycles per input sample
    std::vector<float> kernel; // (phases + 1) rows of `taps` coefficients
};
