// Recording a GIF while the machine runs unpaced in exact mode under border stripes, so that
// every frame changes whole: what the capture costs the frame loop, how fast the worker
// encodes, how many frames it leaves out when the machine outruns it, and the bounded memory
// of its queue. At real speed (50 frames a second) nothing may be left out.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "shell/gif_recorder.h"
#include "spectrum/frame_loop.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
const std::vector<uint8_t> borderStripes = {0xF3, 0x3C, 0xD3, 0xFE, 0x06,
                                            0x05, 0x10, 0xFE, 0x18, 0xF7};

// One platform serves the plain, recorded and paced runs: recorder stays null until a recording
// has started, and paced is set for the last run alone.
class CapturingPlatform : public HeadlessPlatform {
  public:
    GifRecorder* recorder = nullptr;
    std::chrono::steady_clock::duration captureTime{};
    bool paced = false;
    void ProcessEvents() override {
        // This one reading serves both the capture time and the pacing. The 20 ms therefore
        // include the capture, while emulating the next frame comes on top of them.
        const auto start = std::chrono::steady_clock::now();
        if (recorder) recorder->CaptureFrame();
        captureTime += std::chrono::steady_clock::now() - start;
        if (paced) std::this_thread::sleep_until(start + std::chrono::milliseconds(20));
        HeadlessPlatform::ProcessEvents();
    }
};

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The machine is set up once and keeps running through four runs: 50 frames to warm up, 3000
// plain, 3000 recorded and 250 recorded at the paced rate. The plain and recorded runs use the
// same program and frame count, so their rates can be compared.
std::vector<BenchRow> BenchGifRecording() {
    CapturingPlatform platform;
    StartHeadlessMachine(0);
    currentPlatform = &platform;
    // Offset 0 of the bank in slot 2 is what the processor sees at 0x8000, where pc is set next.
    std::memcpy(&memory.banks[paging.slotBank[2]][0], borderStripes.data(), borderStripes.size());
    cpu.pc = 0x8000;
    hardware.exact = true;
    // The stop flag is cleared before the run, so an earlier stop can't carry over, and again
    // after it, so this run's stop doesn't linger.
    auto run = [&](int frames) {
        platform.framesLeft = frames;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
    };
    run(50);
    constexpr int frames = 3000;
    auto start = std::chrono::steady_clock::now();
    run(frames);
    const double plain = frames / Seconds(std::chrono::steady_clock::now() - start);

    const std::string path = (std::filesystem::temp_directory_path() / "mirelt-bench.gif").string();
    GifRecorder recorder;
    std::string reason;
    if (!recorder.Start(path, ShownFrameShape(), paletteColours, reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return {};
    }
    platform.recorder = &recorder;
    start = std::chrono::steady_clock::now();
    run(frames);
    const double recording = frames / Seconds(std::chrono::steady_clock::now() - start);
    // captureTime is never reset, so it has to be read before the paced run adds to it. The runs
    // without a recorder added little more than the clock readings.
    const double perCapture = Seconds(platform.captureTime) / frames * 1e6;
    const uint64_t leftOut = recorder.FramesLeftOut();
    recorder.Finish(reason);
    // start still marks the beginning of the recorded run, so the time spent in Finish counts too.
    // With 600 of 3000 frames left out and 20 s in all, this gives 2400 / 20 = 120 frames/s.
    const double encoded =
        double(frames - leftOut) / Seconds(std::chrono::steady_clock::now() - start);
    // The size is taken after Finish and before the paced recording reuses the path.
    const double bytesPerFrame =
        double(std::filesystem::file_size(path)) / double(frames - leftOut);

    // Real speed: the worker keeps up and every frame is stored.
    GifRecorder paced;
    paced.Start(path, ShownFrameShape(), paletteColours, reason);
    platform.recorder = &paced;
    platform.paced = true;
    run(250);
    const uint64_t pacedLeftOut = paced.FramesLeftOut();
    paced.Finish(reason);
    platform.recorder = nullptr;
    hardware.exact = false;
    std::filesystem::remove(path);
    currentPlatform = &headlessPlatform;

    // Calculated, not measured, at one byte a pixel: a frame is 76,800 bytes, so ten would make
    // 0.768 MB.
    const double queueBytes = double(GifRecorder::queuedFrames) * 320 * 240;
    return {
        {"GIF capture on the frame loop", perCapture, "us/frame", "a 320x240 frame copied"},
        {"unpaced exact stripes, no recording", plain, "frames/s", ""},
        {"unpaced exact stripes, recording a GIF", recording, "frames/s", "target >= 200"},
        {"GIF encoder, every frame changed whole", encoded, "frames/s", "target >= 50"},
        {"GIF frames left out unpaced", 100.0 * double(leftOut) / frames, "%",
         "their time goes to the frame before"},
        {"GIF frames left out at real speed", double(pacedLeftOut), "frames", "of 250; target 0"},
        {"GIF bytes per changed frame", bytesPerFrame, "bytes", ""},
        {"GIF queue memory", queueBytes / 1e6, "MB",
         "bounded: " + std::to_string(GifRecorder::queuedFrames) + " frames"},
    };
}
} // namespace

MIRELT_BENCH(gif_recording, BenchGifRecording);
