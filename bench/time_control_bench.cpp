// Rewind and run-ahead on the machine, paced at 100% without the waiting: what keeping a frame
// costs once a minute is kept, the memory that minute takes and what a step back costs, for a
// 48K game-like program of the tests' own and its 128K version with a tune on the AY; and what
// running 1 and 4 frames ahead adds to a frame.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "spectrum/machine.h"
#include "spectrum/rewind.h"
#include "spectrum/time_control.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Paced frames without the wait: the clock jumps to each frame's due time.
class PacedHeadlessPlatform : public HeadlessPlatform {
  public:
    int64_t Microseconds() override { return clock; }
    void WaitForEventsUntil(int64_t due) override { clock = std::max(clock, due); }

  private:
    int64_t clock = 0;
};
PacedHeadlessPlatform pacedPlatform;

bool StartGame(const std::string& name, int32_t model) {
    std::ifstream in(std::string(MIRELT_TEST_PROGRAMS) + "/" + name + ".bin", std::ios::binary);
    const std::vector<uint8_t> program{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    StartHeadlessMachine(model, false);
    if (program.empty()) return false;
    std::copy(program.begin(), program.end(), memory.banks[paging.slotBank[2]]);
    cpu.pc = 0x8000;
    currentPlatform = &pacedPlatform;
    interruptDelay = 20;
    return true;
}

void RunPacedFrames(int frames) {
    pacedPlatform.framesLeft = frames;
    machineStopRequested = false;
    RunMachine();
    machineStopRequested = false;
}

void ForgetRewind() {
    timeControl = TimeControl{};
    KeepFrameForRewind(0);
}

std::vector<BenchRow> MeasureRewind(const std::string& name, const std::string& program,
                                    int32_t model) {
    const std::string prefix = "rewind " + name;
    if (!StartGame(program, model)) return {{prefix, 0, "-", "no program: build test_programs"}};
    ForgetRewind();
    timeControl.rewindOn = true;
    RunPacedFrames(int(rewindFrames)); // a minute kept: the ring is full from here
    const double minuteMB = double(RewindBytesHeld()) / (1 << 20);
    constexpr int timed = 1000;
    double keeping = 0;
    for (int frame = 0; frame < timed; ++frame) {
        RunFrame();
        const auto start = Clock::now();
        KeepFrameForRewind(0);
        keeping += MicrosecondsSince(start);
    }
    const auto start = Clock::now();
    for (int frame = 0; frame < timed; ++frame)
        PutBackEarlierFrame();
    const double stepping = MicrosecondsSince(start) / timed;
    ForgetRewind();
    return {{prefix + ", keeping a frame", keeping / timed, "us/frame",
             "capture, delta, pack; 5% of a core at 100% is 1000"},
            {prefix + ", a minute", minuteMB, "MB/min", "all the history holds; target <= 64"},
            {prefix + ", step back", stepping, "us/frame", "unpack, restore and show"}};
}

// The frame loop's time per frame with `ahead` frames of run-ahead, the best of three runs.
double FrameMicroseconds(const Machine& start, int32_t ahead) {
    constexpr int frames = 1000;
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        Restore(start);
        timeControl.runAheadFrames = ahead;
        const auto begin = Clock::now();
        RunPacedFrames(frames);
        best = std::min(best, MicrosecondsSince(begin) / frames);
    }
    timeControl.runAheadFrames = 0;
    return best;
}

std::vector<BenchRow> MeasureRunAhead() {
    if (!StartGame("game48", 0)) return {{"run-ahead", 0, "-", "no program: build test_programs"}};
    ForgetRewind();
    RunPacedFrames(50);
    auto start = std::make_unique<Machine>();
    Capture(*start);
    const double alone = FrameMicroseconds(*start, 0);
    std::vector<BenchRow> rows = {
        {"run-ahead 48K game, off", alone, "us/frame", "the frame alone"}};
    for (int32_t ahead : {1, 4})
        rows.push_back({"run-ahead 48K game, " + std::to_string(ahead) + " ahead",
                        FrameMicroseconds(*start, ahead) - alone, "us/frame",
                        "on top of the frame; a frame is 20000"});
    return rows;
}

std::vector<BenchRow> BenchTimeControl() {
    std::vector<BenchRow> rows = MeasureRewind("48K game", "game48", 0);
    for (const BenchRow& row : MeasureRewind("128K game with AY", "game128", 1))
        rows.push_back(row);
    for (const BenchRow& row : MeasureRunAhead())
        rows.push_back(row);
    currentPlatform = &headlessPlatform;
    return rows;
}
} // namespace

MIRELT_BENCH(time_control, BenchTimeControl);
