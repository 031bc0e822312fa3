// Capturing the whole 128 as a value and restoring it, as rewind and run-ahead do every frame.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "spectrum/machine.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {
std::vector<BenchRow> CaptureRestoreBench() {
    StartHeadlessMachine(1, false);
    for (int bank = 0; bank < 8; ++bank)
        for (int i = 0; i < 16384; ++i)
            memory.banks[bank][i] = uint8_t(i * 7 + bank);
    RunHeadlessFrames(10);
    auto value = std::make_unique<Machine>();
    Capture(*value); // the value's storage is made once, as its owner keeps it
    constexpr int rounds = 20000;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        Capture(*value);
    const double captureUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        Restore(*value);
    const double restoreUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    const std::string size = std::to_string(sizeof(Machine) / 1024) + " KB a value";
    return {{"capture 128K machine", captureUs, "us", size + ", target < 100"},
            {"restore 128K machine", restoreUs, "us", "target < 100"}};
}
} // namespace

MIRELT_BENCH(capture_restore, CaptureRestoreBench);
