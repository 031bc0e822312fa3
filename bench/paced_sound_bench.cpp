// Real time with sound: 20 s of a beeper tone at the 100% speed, through the real Qt audio
// path into a private PulseAudio null sink, recorded from its monitor. The frames a second,
// the sound's latency and the largest gap in what was played.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "shell/audio_output.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/sound_recording.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

namespace {

// The headless machine with real time, the real wave device and its queue level each frame.
class PacedSoundPlatform : public HeadlessPlatform {
  public:
    AudioOutput audio;
    std::vector<int64_t> queueLevels;   // microseconds queued as each frame came
    std::vector<int64_t> pendingLevels; // of them, not yet with the server

    bool OpenWaveDevice(std::string& errorText) override { return audio.Open(errorText); }
    void ResetWaveDevice() override { audio.Reset(); }
    void CloseWaveDevice() override { audio.Close(); }
    void PlayFrameSound(const FrameSound& sound) override {
        queueLevels.push_back(audio.QueuedMicroseconds());
        pendingLevels.push_back(audio.PendingMicroseconds());
        audio.PlayFrame(sound);
    }
    std::optional<int32_t> WaveQueueExcess() override { return audio.QueueExcess(); }
    void WaitForEventsUntil(int64_t microseconds) override {
        for (int64_t now = Microseconds(); now < microseconds; now = Microseconds()) {
            audio.Feed();
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::microseconds(std::min(microseconds, now + 5000))));
        }
    }
    void ProcessEvents() override {
        QCoreApplication::processEvents();
        HeadlessPlatform::ProcessEvents();
    }
    std::string GetSetting(const std::string&, const std::string&, const std::string& key,
                           const std::string& defaultValue) override {
        return key == "SoundEnabled" ? "1" : defaultValue;
    }
};

// The sink's own latency, behind the stream's buffer, in microseconds.
int64_t SinkLatency(const std::string& sinkInputs) {
    std::smatch match;
    const std::regex latency("Sink Latency: (\\d+) usec");
    return std::regex_search(sinkInputs, match, latency) ? std::stoll(match[1]) : 0;
}

std::vector<BenchRow> PacedSoundBench() {
    PrivateSoundServer server;
    if (!server.failure.empty()) return {{"paced run with sound: skipped", 0, "", server.failure}};
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    static int argc = 1;
    static char name[] = "mirelt_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    const QString recordingFile = folder.path() + "/monitor.raw";
    QProcess recorder;
    if (!server.StartRecording(recorder, recordingFile))
        return {{"paced run with sound: skipped", 0, "", "parec did not start"}};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto platform = std::make_unique<PacedSoundPlatform>();
    StartHeadlessMachine(0);
    currentPlatform = platform.get();
    AYInit(1773000.0, 22050);
    interruptDelay = 20;
    // The beeper toggled every 13 * 192 + 32 T-states.
    const std::vector<uint8_t> program = {0xF3, 0x3E, 0x00, 0xEE, 0x10, 0xD3, 0xFE,
                                          0x06, 192,  0x10, 0xFE, 0x18, 0xF6};
    for (size_t i = 0; i < program.size(); ++i)
        WriteByte(0x8000 + uint32_t(i), program[i]);
    cpu.pc = 0x8000;
    cpu.sp = 0xFF00;
    soundOpen = OpenWaveOutput();
    QueueFirstWaveBuffers();
    StartPacing(platform->Microseconds() + 20000);
    // The null sink wakes up slowly: three seconds first, then the measured run.
    platform->framesLeft = 150;
    machineStopRequested = false;
    RunMachine();

    constexpr int frames = 1000;
    platform->queueLevels.clear();
    platform->pendingLevels.clear();
    platform->framesLeft = frames;
    machineStopRequested = false;
    const int64_t start = platform->Microseconds();
    RunMachine();
    const double seconds = double(platform->Microseconds() - start) / 1e6;
    const double sink = double(SinkLatency(server.SinkInputs())) / 1000;
    const double queued =
        double(*std::max_element(platform->queueLevels.begin(), platform->queueLevels.end())) /
        1000;
    const double pending =
        double(*std::max_element(platform->pendingLevels.begin(), platform->pendingLevels.end())) /
        1000;
    CloseWaveOutput();
    machineStopRequested = false;
    interruptDelay = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    recorder.terminate();
    recorder.waitForFinished(5000);
    currentPlatform = &headlessPlatform;

    // The largest gap in the measured run: the longest time between two rising edges of the
    // tone, past one cycle.
    const std::vector<int16_t> recording = ReadRecording(recordingFile);
    size_t first = 0;
    while (first < recording.size() && std::abs(recording[first]) < 2000)
        ++first;
    first += 150 * 960; // past the warm-up, and the one fade that may end it
    size_t last = recording.size();
    while (last > first && std::abs(recording[last - 1]) < 2000)
        --last;
    const std::vector<double> crossings = RisingCrossings(recording, first, last);
    double longest = 0;
    for (size_t i = 1; i < crossings.size(); ++i)
        longest = std::max(longest, crossings[i] - crossings[i - 1]);
    const double cycle = sampleRate / (50.0 * frameClock.tstatesPerFrame / (2 * 2528));

    // A frame's sound is handed over at its end: its first sample is a frame old by then.
    return {
        {"paced 48K with sound, 20 s at 100%", frames / seconds, "frames/s", "target 50.000"},
        {"paced 48K with sound, latency to the server", 20 + pending, "ms",
         "a frame + most waiting in the program; target <= 60"},
        {"paced 48K with sound, latency to the sink", 20 + queued + sink, "ms",
         "a frame + most queued " + std::to_string(int(queued)) + " ms + sink " +
             std::to_string(int(sink)) + " ms"},
        {"paced 48K with sound, largest gap", std::max(0.0, longest - cycle) * 1000 / sampleRate,
         "ms", "in " + std::to_string(double(last - first) / sampleRate) + " s of tone; target 0"},
    };
}

} // namespace

MIRELT_BENCH(paced_sound, PacedSoundBench);
