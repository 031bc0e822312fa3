// The machine's sound through the real Qt audio path into a private PulseAudio server with
// a null sink, recorded from the sink's monitor with parec and measured.
#include "machine/models.h"
#include "platform/recording_platform.h"
#include "processor/execute.h"
#include "processor/frame.h"
#include "processor/memory.h"
#include "processor/pacing.h"
#include "processor/registers.h"
#include "shell/audio_output.h"
#include "sound/ay.h"
#include "sound/wave_output.h"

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

constexpr int sampleRate = 22050;
constexpr int framesPerTone = 100; // two seconds each

// The recording platform with real time and the real wave device. RunMachine returns after
// the number of frames asked for.
class SoundServerPlatform : public RecordingPlatform {
  public:
    AudioOutput audio;
    int framesLeft = 0;

    bool OpenWaveDevice(std::string& errorText) override { return audio.Open(errorText); }
    void WriteWaveBuffer(const uint8_t* data, int length) override { audio.Write(data, length); }
    void ResetWaveDevice() override { audio.Reset(); }
    void CloseWaveDevice() override { audio.Close(); }
    std::optional<int32_t> WaveQueueExcess() override { return audio.QueueExcess(); }
    int64_t Microseconds() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepUntil(int64_t microseconds) override {
        std::this_thread::sleep_until(
            std::chrono::steady_clock::time_point(std::chrono::microseconds(microseconds)));
    }
    void ProcessEvents() override {
        QCoreApplication::processEvents();
        if (--framesLeft <= 0) machineStopRequested = true;
    }
};

// A private PulseAudio server with a 22 050 Hz mono null sink, in its own runtime folder.
class PrivateSoundServer {
  public:
    std::string failure; // empty once the server answers

    PrivateSoundServer() {
        if (!folder.isValid()) {
            failure = "no temporary folder for the sound server";
            return;
        }
        QString program = QStandardPaths::findExecutable("pulseaudio");
        if (program.isEmpty()) {
            failure = "pulseaudio is not installed";
            return;
        }
        for (const char* client : {"pactl", "parec"}) {
            if (QStandardPaths::findExecutable(client).isEmpty()) {
                failure = std::string(client) + " is not installed (pulseaudio-utils)";
                return;
            }
        }
        QDir(folder.path()).mkpath("pulse");
        socket = folder.path() + "/pulse/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", folder.path());
        environment.insert("PULSE_RUNTIME_PATH", folder.path() + "/pulse");
        environment.insert("PULSE_STATE_PATH", folder.path() + "/state");
        environment.insert("HOME", folder.path());
        environment.remove("PULSE_SERVER");
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // --system=no lets it run as root too; -n loads nothing but the two modules given.
        server.start(program, {"-n", "--daemonize=no", "--system=no", "--disallow-exit",
                               "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                               "--log-target=stderr", "-L",
                               "module-null-sink sink_name=mirelt_e2e rate=22050 channels=1", "-L",
                               "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!server.waitForStarted(5000)) {
            failure = "pulseaudio did not start: " + server.errorString().toStdString();
            return;
        }
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (server.state() != QProcess::Running) break;
            if (QFile::exists(socket) && Ask("pactl", {"info"})) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        failure = "pulseaudio did not come up: " + server.readAll().toStdString();
    }

    ~PrivateSoundServer() {
        if (server.state() == QProcess::NotRunning) return;
        server.terminate();
        if (!server.waitForFinished(3000)) {
            server.kill();
            server.waitForFinished(3000);
        }
    }

    QString Address() const { return "unix:" + socket; }

    // Starts parec on the sink's monitor, writing raw 16-bit samples to the file.
    bool StartRecording(QProcess& recorder, const QString& file) const {
        recorder.setProcessEnvironment(ClientEnvironment());
        recorder.setStandardOutputFile(file);
        recorder.start("parec", {"--raw", "--format=s16le", "--rate=22050", "--channels=1",
                                 "--latency-msec=20", "--device=mirelt_e2e.monitor"});
        return recorder.waitForStarted(5000);
    }

  private:
    QProcessEnvironment ClientEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", Address());
        return environment;
    }

    bool Ask(const QString& program, const QStringList& arguments) {
        QProcess client;
        client.setProcessEnvironment(ClientEnvironment());
        client.start(program, arguments);
        return client.waitForFinished(3000) && client.exitStatus() == QProcess::NormalExit &&
               client.exitCode() == 0;
    }

    QTemporaryDir folder{QDir::tempPath() + "/mirelt-pulse-XXXXXX"};
    QString socket;
    QProcess server;
};

// Places a program at 0x8000 and starts it there with interrupts off.
void LoadProgram(const std::vector<uint8_t>& program) {
    for (size_t i = 0; i < program.size(); ++i)
        WriteByte(0x8000 + uint32_t(i), program[i]);
    cpuPC = 0x8000;
    cpuSP = 0xFF00;
    cpuIFF1 = cpuIFF2 = false;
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

// The frequency with the most energy, 1 Hz steps (Goertzel).
double DominantFrequency(const std::vector<double>& samples, int lowest, int highest) {
    double bestFrequency = 0, bestPower = -1;
    for (int frequency = lowest; frequency <= highest; ++frequency) {
        double coefficient = 2 * std::cos(2 * M_PI * frequency / sampleRate);
        double s1 = 0, s2 = 0;
        for (double sample : samples) {
            double s0 = sample + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) bestPower = power, bestFrequency = frequency;
    }
    return bestFrequency;
}

// The recorded samples turned back into the machine's unsigned 8-bit levels.
std::vector<double> Levels(const std::vector<int16_t>& recording, size_t from, size_t to) {
    std::vector<double> levels;
    for (size_t i = from; i < to; ++i)
        levels.push_back((recording[i] + 32768) / 256.0);
    return levels;
}

double PeakToPeak(const std::vector<double>& levels) {
    auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return *high - *low;
}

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

    static std::unique_ptr<PrivateSoundServer> soundServer;
    SoundServerPlatform platform;
};

std::unique_ptr<PrivateSoundServer> AudioOutputTest::soundServer;

TEST_F(AudioOutputTest, PlaysTheBeeperAndTheAYAtTheirFrequenciesAndLevelsWithoutGaps) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString recordingFile = folder.path() + "/monitor.raw";
    QProcess recorder;
    ASSERT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    AYInit(1773000.0, sampleRate);
    interruptDelay = 20;
    ASSERT_TRUE(OpenWaveOutput()) << (platform.messages.empty() ? "" : platform.messages[0].text);
    QueueFirstWaveBuffers();
    StartPacing(platform.Microseconds() + 20000);

    // A new stream on a freshly woken null sink is taken up only after a second or two, so
    // the machine first runs silent, as while it boots; then a menu command restarts the
    // queue (which also drops what piled up meanwhile) and the tones play.
    SelectModel(0);
    LoadProgram(AYToneProgram(1, 0));
    RunFrames(platform, 150);
    currentPlatform->ResetWaveDevice();
    QueueFirstWaveBuffers();

    // Both sounds are measured as cycles per emulated frame at 50 frames per second: each
    // frame's first 441 samples are played, so the rest of the frame is skipped.
    // 48K: the beeper toggled every 13 * 132 + 32 T-states.
    const uint8_t delay = 132;
    LoadProgram(BeeperProgram(delay));
    auto beeperStart = std::chrono::steady_clock::now();
    RunFrames(platform, framesPerTone);
    double framePeriod =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beeperStart)
            .count() /
        framesPerTone;
    const double beeperFrequency = 50.0 * tstatesPerFrame / (2 * (13 * delay + 32));

    // 128: tone period 74 on channel A at level 13 (volume 42, 21 at the output). The AY
    // runs one sample of its time per sample taken.
    SelectModel(1);
    const uint16_t tone = 74;
    LoadProgram(AYToneProgram(tone, 13));
    RunFrames(platform, framesPerTone);
    const double toneFrequency =
        1773000.0 / (16 * tone) * (50.0 * tstatesPerFrame / tstatesPerSample) / sampleRate;

    // Silence, then time for the queue to play out.
    LoadProgram(AYToneProgram(tone, 0));
    RunFrames(platform, 10);
    for (int i = 0; i < 150; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CloseWaveOutput();
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    QFile file(recordingFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    std::vector<int16_t> recording(bytes.size() / 2);
    std::memcpy(recording.data(), bytes.data(), recording.size() * 2);

    // The tones start at the first sample above the machine's zero level. Before that the
    // device plays its twelve silent buffers; the server's silence is level 128.
    auto isMachineSilence = [](int16_t s) { return s == -32768; };
    size_t start = 0;
    while (start < recording.size() &&
           (isMachineSilence(recording[start]) || recording[start] == 0))
        ++start;
    const size_t frame = 441, toneLength = framesPerTone * frame;
    ASSERT_GE(recording.size(), start + 2 * toneLength) << "recorded " << recording.size();

    // No gap: every sample of both tones is one the machine made, never the server's silence.
    size_t serverSilence = 0;
    for (size_t i = start; i < start + 2 * toneLength; ++i)
        serverSilence += recording[i] == 0;
    EXPECT_EQ(serverSilence, 0u);
    // No buffer skipped: the AY tone ends where two hundred frames end.
    size_t end = start + 2 * toneLength + 20 * frame;
    end = std::min(end, recording.size());
    while (end > start && (isMachineSilence(recording[end - 1]) || recording[end - 1] == 0))
        --end;
    EXPECT_NEAR(double(end - start), double(2 * toneLength), 20.0);

    std::vector<double> beeper = Levels(recording, start + 5 * frame, start + 95 * frame);
    std::vector<double> ay =
        Levels(recording, start + toneLength + 5 * frame, start + toneLength + 95 * frame);
    double beeperMeasured = DominantFrequency(beeper, 100, 5000);
    double ayMeasured = DominantFrequency(ay, 100, 5000);
    EXPECT_NEAR(beeperMeasured, beeperFrequency, beeperFrequency * 0.02);
    EXPECT_NEAR(ayMeasured, toneFrequency, toneFrequency * 0.02);
    EXPECT_NEAR(PeakToPeak(beeper), 31.0, 31.0 * 0.03);
    EXPECT_NEAR(PeakToPeak(ay), 21.0, 21.0 * 0.03);
    std::printf("beeper %.1f Hz (expected %.1f), level %.1f; AY %.1f Hz (expected %.1f), level "
                "%.1f; tones end %d samples from 200 frames; frames of %.3f ms\n",
                beeperMeasured, beeperFrequency, PeakToPeak(beeper), ayMeasured, toneFrequency,
                PeakToPeak(ay), int(end - start) - int(2 * toneLength), framePeriod);
}

} // namespace
