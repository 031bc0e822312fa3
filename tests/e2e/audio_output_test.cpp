// The machine's sound through the real Qt audio path into a private PulseAudio server with
// a null sink, recorded from the sink's monitor with parec and measured.
#include "machine/memory.h"
#include "platform/recording_platform.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "shell/audio_output.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/pacing.h"
#include "support/private_sound_server.h"
#include "support/sound_recording.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int sampleRate = 48000; // the null sink's rate, which the output stage takes
constexpr int frameOutput = 960;  // output samples a frame at 100%

// The recording platform with real time and the real wave device. RunMachine returns after
// the number of frames asked for.
class SoundServerPlatform : public RecordingPlatform {
  public:
    AudioOutput audio;
    int framesLeft = 0;

    std::vector<int64_t> queueLevels; // microseconds queued as each frame came
    std::vector<int64_t> frameTimes;  // when each frame came, in microseconds

    bool OpenWaveDevice(std::string& errorText) override { return audio.Open(errorText); }
    void WriteWaveBuffer(const uint8_t*, int) override {}
    void ResetWaveDevice() override { audio.Reset(); }
    void CloseWaveDevice() override { audio.Close(); }
    void PlayFrameSound(const FrameSound& sound) override {
        frameTimes.push_back(Microseconds());
        queueLevels.push_back(audio.QueuedMicroseconds());
        audio.PlayFrame(sound);
    }
    std::optional<int32_t> WaveQueueExcess() override { return audio.QueueExcess(); }
    int64_t Microseconds() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void WaitForEventsUntil(int64_t microseconds) override {
        for (int64_t now = Microseconds(); now < microseconds; now = Microseconds()) {
            audio.Feed();
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::microseconds(std::min(microseconds, now + 5000))));
        }
    }
    void ProcessEvents() override {
        QCoreApplication::processEvents();
        if (--framesLeft <= 0) machineStopRequested = true;
    }
};

// Places a program at 0x8000 and starts it there with interrupts off.
void LoadProgram(const std::vector<uint8_t>& program) {
    for (size_t i = 0; i < program.size(); ++i)
        WriteByte(0x8000 + uint32_t(i), program[i]);
    cpu.pc = 0x8000;
    cpu.sp = 0xFF00;
    cpu.iff1 = cpu.iff2 = false;
}

void RunFrames(SoundServerPlatform& platform, int frames) {
    platform.framesLeft = frames;
    machineStopRequested = false;
    RunMachine();
}

// The beeper toggled every 13 n + 32 T-states.
std::vector<uint8_t> BeeperProgram(uint8_t n) {
    return {
        0xF3,       // DI
        0x3E, 0x00, // LD A,0
        0xEE, 0x10, // loop: XOR 0x10          7
        0xD3, 0xFE, // OUT (0xFE),A           11
        0x06, n,    // LD B,n                  7
        0x10, 0xFE, // DJNZ $        13 (n-1) + 8
        0x18, 0xF6, // JR loop                12
    };
}

// The beeper held at its high level, the AY silent.
const std::vector<uint8_t> steadyLevelProgram = {0xF3, 0x3E, 0x10, 0xD3, 0xFE, 0x18, 0xFE};

// Channel A alone playing tone period `period` at level `level`, beeper silent.
std::vector<uint8_t> AYToneProgram(uint16_t period, uint8_t level) {
    std::vector<uint8_t> program = {0xF3, 0xAF, 0xD3, 0xFE, 0x0E, 0xFD}; // DI; XOR A; OUT; LD C
    auto writeRegister = [&](uint8_t reg, uint8_t value) {
        // LD B,0xFF; LD A,reg; OUT (C),A; LD B,0xBF; LD A,value; OUT (C),A
        program.insert(program.end(),
                       {0x06, 0xFF, 0x3E, reg, 0xED, 0x79, 0x06, 0xBF, 0x3E, value, 0xED, 0x79});
    };
    writeRegister(0, uint8_t(period));
    writeRegister(1, uint8_t(period >> 8));
    writeRegister(7, 0x3E);
    writeRegister(8, level);
    program.insert(program.end(), {0x18, 0xFE}); // JR $
    return program;
}

// A frame that comes more than a frame late (the test starved of processor time on a loaded
// machine) lets the queue run short, and the sound rightly fades out and back in there: the
// run then shows nothing of the output stage's timing and is made again.
constexpr int64_t lateFrameMicroseconds = 40000;
constexpr int attempts = 3;

// The 48K beeper toggled every 13 * 192 + 32 = 2528 T-states, sixteen sample periods exactly,
// so that every cycle the sampling makes is as long as the next.
const uint8_t beeperDelay = 192;
constexpr int beeperFrames = 1000;
// 128: tone period 74 on channel A at level 13 (volume 42, 21 at the output).
const uint16_t tone = 74;
constexpr int ayFrames = 100;

struct TonesRun {
    std::vector<int16_t> recording;
    std::vector<int64_t> queueLevels; // over the beeper
    int64_t longestFrameGap = 0;      // microseconds between two frames of the tones
    std::string sinkInputs;
    double beeperFrequency = 0, toneFrequency = 0; // as the models they play on make them
};

class AudioOutputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        soundServer = std::make_unique<PrivateSoundServer>();
        if (!soundServer->failure.empty()) return;
        // Qt's sound backend connects once, to the server named here.
        qputenv("PULSE_SERVER", soundServer->Address().toUtf8());
        static int argc = 1;
        static char name[] = "e2e_audio_output_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    static void TearDownTestSuite() { soundServer.reset(); }

    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        currentPlatform = &platform;
    }

    // Records the whole sequence from the sink once.
    void RecordRun(TonesRun& run);

    static std::unique_ptr<PrivateSoundServer> soundServer;
    SoundServerPlatform platform;
};

std::unique_ptr<PrivateSoundServer> AudioOutputTest::soundServer;

void AudioOutputTest::RecordRun(TonesRun& run) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString recordingFile = folder.path() + "/monitor.raw";
    QProcess recorder;
    ASSERT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    AYInit(1773000.0, 22050);
    interruptDelay = 20;
    SelectModel(Model(0));
    LoadProgram(steadyLevelProgram);
    ASSERT_TRUE(OpenWaveOutput()) << (platform.messages.empty() ? "" : platform.messages[0].text);
    QueueFirstWaveBuffers();
    StartPacing(platform.Microseconds() + 20000);

    // A new stream on a freshly woken null sink is taken up only after a second or two, so the
    // machine first holds a steady level, as while it boots; resets of the device then come
    // with it playing.
    RunFrames(platform, 150);
    for (int reset = 0; reset < 3; ++reset) {
        currentPlatform->ResetWaveDevice();
        QueueFirstWaveBuffers();
        RunFrames(platform, 10);
    }

    LoadProgram(BeeperProgram(beeperDelay));
    platform.queueLevels.clear();
    platform.frameTimes.clear();
    RunFrames(platform, beeperFrames);
    run.queueLevels = platform.queueLevels;
    run.sinkInputs = soundServer->SinkInputs();
    run.beeperFrequency = 50.0 * frameClock.tstatesPerFrame / (2 * (13 * beeperDelay + 32));

    // The AY steps by the samples the 128 takes a second: it sounds at the chip's pitch.
    SelectModel(Model(1));
    LoadProgram(AYToneProgram(tone, 13));
    RunFrames(platform, ayFrames);
    run.toneFrequency = 1773000.0 / (16 * tone);
    for (size_t i = 1; i < platform.frameTimes.size(); ++i)
        run.longestFrameGap =
            std::max(run.longestFrameGap, platform.frameTimes[i] - platform.frameTimes[i - 1]);

    // Silence, then time for the queue to play out.
    LoadProgram(AYToneProgram(tone, 0));
    RunFrames(platform, 10);
    CloseWaveOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));
    run.recording = ReadRecording(recordingFile);
}

// Twenty seconds of a beeper tone, then two of an AY tone, recorded from the sink: each at its
// frequency and level, every second of the beeper within 0.1 % of it, every one of its cycles
// as long as the next (no frame cut, stretched or dropped), and no click where the device is
// reset as menu commands do.
TEST_F(AudioOutputTest, PlaysSteadyTonesAtTheirFrequenciesAndLevelsWithoutGapsOrClicks) {
    TonesRun run;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        run = TonesRun();
        ASSERT_NO_FATAL_FAILURE(RecordRun(run));
        if (run.longestFrameGap <= lateFrameMicroseconds) break;
        std::printf("attempt %d: a frame came %.1f ms after the one before\n", attempt,
                    run.longestFrameGap / 1000.0);
    }
    if (run.longestFrameGap > lateFrameMicroseconds)
        GTEST_SKIP() << "the machine is too loaded: in each of " << attempts
                     << " runs a frame came more than " << lateFrameMicroseconds / 1000
                     << " ms after the one before";
    const std::vector<int16_t>& recording = run.recording;
    std::vector<int64_t>& queueLevels = run.queueLevels;
    const double beeperFrequency = run.beeperFrequency, toneFrequency = run.toneFrequency;
    const std::string& sinkInputs = run.sinkInputs;

    // The beeper's first edge is the first loud sample.
    constexpr int loud = 2000;
    size_t start = 0;
    while (start < recording.size() && std::abs(recording[start]) < loud)
        ++start;
    const size_t beeperLength = beeperFrames * frameOutput, ayLength = ayFrames * frameOutput;
    ASSERT_GE(recording.size(), start + beeperLength + ayLength) << "recorded " << recording.size();

    // Before it: the steady level and the device resets, all silence within a few percent of
    // full scale, whatever the machine's level and the server's silence.
    const int click = 32768 * 3 / 100;
    EXPECT_LT(LargestStep(recording, 0, start - 1), click);

    // Every second of the beeper at its frequency; every cycle as long as the next.
    std::vector<double> crossings =
        RisingCrossings(recording, start + frameOutput, start + beeperLength - frameOutput);
    ASSERT_GT(crossings.size(), 1000u);
    const ToneSteadiness steadiness = MeasureSteadiness(crossings, beeperFrequency);
    const double worstSecond = steadiness.worstSecond, worstCycle = steadiness.worstCycle;
    EXPECT_LT(worstSecond, 0.001);
    EXPECT_LT(worstCycle, 0.25) << "samples off a cycle of " << sampleRate / beeperFrequency;
    const size_t beeperFrom = start + 5 * frameOutput, beeperTo = start + 95 * frameOutput;
    const double beeperMeasured = DominantFrequency(recording, beeperFrom, beeperTo, 100, 5000);
    const double beeperSwing = SquareSwing(recording, beeperFrom, beeperTo, beeperFrequency);
    EXPECT_NEAR(beeperMeasured, beeperFrequency, 1.5);
    EXPECT_NEAR(beeperSwing, 31.0, 31.0 * 0.03);

    // The AY follows the beeper's last frame with no sample missing or added.
    const size_t ayStart = start + beeperLength;
    const size_t ayFrom = ayStart + 5 * frameOutput, ayTo = ayStart + 95 * frameOutput;
    const double ayMeasured = DominantFrequency(recording, ayFrom, ayTo, 100, 5000);
    const double aySwing = SquareSwing(recording, ayFrom, ayTo, toneFrequency);
    EXPECT_NEAR(ayMeasured, toneFrequency, 1.5);
    EXPECT_NEAR(aySwing, 21.0, 21.0 * 0.03);
    size_t end = std::min(recording.size(), ayStart + ayLength + 20 * frameOutput);
    while (end > ayStart && std::abs(recording[end - 1]) < loud)
        --end;
    EXPECT_NEAR(double(end), double(ayStart + ayLength), 0.005 * sampleRate); // a frame: 0.02
    EXPECT_LT(LargestStep(recording, ayStart + ayLength + frameOutput, recording.size()), click);

    std::sort(queueLevels.begin() + 50, queueLevels.end());
    std::printf("beeper %.1f Hz (expected %.2f), worst second %.4f %%, worst cycle %.3f samples, "
                "swing %.2f; AY %.1f Hz (expected %.2f), swing %.2f; tones end %d samples from "
                "1100 frames; queue at a frame: least %.1f ms, median %.1f ms, most %.1f ms; "
                "frames at most %.1f ms "
                "apart\n",
                beeperMeasured, beeperFrequency, worstSecond * 100, worstCycle, beeperSwing,
                ayMeasured, toneFrequency, aySwing, int(end) - int(ayStart + ayLength),
                queueLevels[50] / 1000.0, queueLevels[(50 + queueLevels.size()) / 2] / 1000.0,
                queueLevels.back() / 1000.0, run.longestFrameGap / 1000.0);
    std::printf("%s", sinkInputs.c_str());
}

} // namespace
