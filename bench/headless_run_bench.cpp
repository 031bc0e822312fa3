// `mirelt --headless`: the whole run as the command line gives it, boot included, on the 48K
// and the ROM staged beside the program, with nothing written at the end.
#include "automation/headless_machine.h"
#include "automation/headless_platform.h"
#include "automation/headless_run.h"
#include "bench/bench.h"

#include <chrono>
#include <string>

namespace {

class NoOutputs : public HeadlessOutputs {
  public:
    bool WritePng(const std::string&, const RgbPicture&, std::string&) override { return true; }
    bool StartWav(const std::string&, std::string&) override { return true; }
    void AddWavFrame(const FrameSound&) override {}
    bool FinishWav(std::string&) override { return true; }
};

// Seconds for a run of that many frames from power-on.
double TimeRun(const HeadlessOptions& options, int& status) {
    HeadlessRunPlatform platform("mirelt", MIRELT_BINARY_DIR "/bin");
    NoOutputs outputs;
    SpectrumHeadlessMachine machine(platform);
    const auto start = std::chrono::steady_clock::now();
    status = RunHeadless(options, machine, outputs, platform);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<BenchRow> HeadlessRunBench() {
    constexpr uint32_t frames = 20000;
    HeadlessOptions plain;
    plain.frames = frames;
    int status = 0;
    const double seconds = TimeRun(plain, status);
    if (status != 0) return {{"headless 48K run", 0, "-", "the run failed: no ROM?"}};
    HeadlessOptions watched = plain;
    watched.untilPc = 0x3FFF; // never reached: every instruction is looked at
    const double watchedSeconds = TimeRun(watched, status);
    const double realSeconds = frames / 50.0;
    return {{"headless 48K boot and run", realSeconds / seconds, "x real",
             std::to_string(frames) + " frames; target >= 400"},
            {"headless 48K run with --until-pc", realSeconds / watchedSeconds, "x real",
             "each instruction's address looked at"}};
}

} // namespace

MIRELT_BENCH(headless_run, HeadlessRunBench);
