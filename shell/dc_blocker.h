#pragma once
// AC coupling, as in the machine's own sound circuit: a first-order high-pass at 20 Hz after
// the emulated stream, so that the beeper's off level and silence sit at the middle of the
// signal instead of at full negative scale.
#include <cmath>

class DcBlocker {
  public:
    explicit DcBlocker(int rate) : pole(std::exp(-2 * M_PI * 20.0 / rate)) {}

    // The filter settled at `input`: a steady level gives silence from the first sample on.
    void Settle(double input) {
        lastInput = input;
        lastOutput = 0;
    }
    float Filter(double input) {
        lastOutput = input - lastInput + pole * lastOutput;
        lastInput = input;
        // A long silence would otherwise decay into the slow denormal range.
        if (std::abs(lastOutput) < 1e-9) lastOutput = 0;
        return float(lastOutput);
    }

  private:
    double pole;
    double lastInput = 0, lastOutput = 0;
};
