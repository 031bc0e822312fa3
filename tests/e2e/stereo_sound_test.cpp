// Stereo AY from the outside: a 128 snapshot holding a tone on each of the AY's three channels
// (each at its own pitch) opened by the real program with ABC or ACB stereo chosen, played
// through a private PulseAudio two-channel null sink and recorded from its monitor. Each
// channel's tone is measured on each speaker: a side channel on its own side alone, the middle
// one on both at equal level.
#include "real_program.h"
#include "support/private_sound_server.h"
#include "support/sound_recording.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Tone periods of A, B and C: 1 773 000 / (16 x period) gives 439.7, 659.6 and 989.4 Hz, whose
// odd harmonics stay clear of one another's fundamentals.
constexpr uint16_t tonePeriods[3] = {252, 168, 112};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A version 2 snapshot of a 128 (mode 3) halted at 0x8000 with interrupts off, its AY playing
// the three tones at level 15 without noise, all eight RAM pages stored whole.
std::vector<uint8_t> ThreeToneSnapshot() {
    std::vector<uint8_t> file(30, 0);
    file[8] = 0x00; // SP 0x8000
    file[9] = 0x80;
    file[12] = 7 << 1; // white border
    std::vector<uint8_t> extra(23, 0);
    extra[0] = 0x00; // PC 0x8000
    extra[1] = 0x80;
    extra[2] = 3; // 128K in a version 2 file
    uint8_t* ay = &extra[7];
    for (int channel = 0; channel < 3; ++channel) {
        ay[2 * channel] = uint8_t(tonePeriods[channel]);
        ay[2 * channel + 1] = uint8_t(tonePeriods[channel] >> 8);
        ay[8 + channel] = 15;
    }
    ay[7] = 0x38;
    file.insert(file.end(), {23, 0});
    file.insert(file.end(), extra.begin(), extra.end());
    for (uint8_t page = 3; page <= 10; ++page) {
        std::vector<uint8_t> bank(16384, 0);
        if (page == 5) { // 0x8000: di; halt
            bank[0] = 0xF3;
            bank[1] = 0x76;
        }
        file.insert(file.end(), {0xFF, 0xFF, page});
        file.insert(file.end(), bank.begin(), bank.end());
    }
    return file;
}

// The strongest component within 1 % of `frequency`, in steps well within the measurement's
// resolution: the machine may play the AY a little off the chip's pitch.
double ToneAmplitude(const std::vector<int16_t>& samples, size_t from, size_t to,
                     double frequency) {
    double strongest = 0;
    for (double at = frequency * 0.99; at <= frequency * 1.01; at += 0.1)
        strongest = std::max(strongest, Amplitude(samples, from, to, at));
    return strongest;
}

class StereoSoundTest : public e2e::RealProgramTest {
  protected:
    static void SetUpTestSuite() {
        soundServer = std::make_unique<PrivateSoundServer>(2);
        static int argc = 1;
        static char name[] = "e2e_stereo_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    static void TearDownTestSuite() { soundServer.reset(); }

    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        firstDisplay = 240;
        e2e::RealProgramTest::SetUp();
        // The program from a folder of its own, with 128 ROM images that the halted snapshot
        // never runs, so that no message about missing ones holds it up.
        programFolder = configFolder.filePath("program").toStdString();
        std::filesystem::create_directories(programFolder);
        std::filesystem::copy_file(std::string(MIRELT_BINARY_DIR) + "/bin/mirelt",
                                   programFolder + "/mirelt");
        for (const char* rom : {"zx128_0.rom", "zx128_1.rom"})
            WriteFile(programFolder + "/" + rom, std::vector<uint8_t>(16384, 0));
        snapshot = configFolder.filePath("tones.z80").toStdString();
        WriteFile(snapshot, ThreeToneSnapshot());
    }

    // Five seconds of the program playing the tones with the stored AYStereo, recorded from the
    // sink: left and right interleaved.
    std::vector<int16_t> Record(int stereoSetting) {
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
            << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\nEmulatedModel=1\nAYStereo="
            << stereoSetting << "\n";
        setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
        const QString recordingFile = configFolder.filePath("monitor.raw");
        QProcess recorder;
        EXPECT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
        std::this_thread::sleep_for(300ms);
        StartProgram({programFolder + "/mirelt", snapshot});
        std::this_thread::sleep_for(5s);
        sinkInputs = soundServer->SinkInputs();
        e2e::Stop(mirelt);
        mirelt = -1;
        recorder.terminate();
        EXPECT_TRUE(recorder.waitForFinished(5000));
        unsetenv("PULSE_SERVER");
        return ReadRecording(recordingFile);
    }

    inline static std::unique_ptr<PrivateSoundServer> soundServer;
    std::string programFolder, snapshot, sinkInputs;
};

TEST_F(StereoSoundTest, EachChannelSoundsWhereTheChosenOrderPutsIt) {
    enum Place { Left, Middle, Right };
    const struct {
        int setting;
        const char* name;
        Place places[3]; // of A, B, C
    } cases[] = {
        {1, "ABC", {Left, Middle, Right}},
        {2, "ACB", {Left, Right, Middle}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> recording = Record(c.setting);
        // The program's stream is two-channel, as the server saw it.
        EXPECT_NE(sinkInputs.find("s16le 2ch"), std::string::npos) << sinkInputs;
        const std::vector<int16_t> left = ChannelOf(recording, 0, 2);
        const std::vector<int16_t> right = ChannelOf(recording, 1, 2);
        // From the first loud sample: a second for the freshly woken sink to settle, then two
        // seconds of the tones.
        size_t start = 0;
        while (start < left.size() && std::abs(left[start]) < 1000)
            ++start;
        const size_t from = start + sampleRate, to = from + sampleRate * 2;
        ASSERT_GE(left.size(), to) << "recorded " << left.size() << " sample periods";
        for (int channel = 0; channel < 3; ++channel) {
            const double pitch = 1773000.0 / (16 * tonePeriods[channel]);
            const double onLeft = ToneAmplitude(left, from, to, pitch);
            const double onRight = ToneAmplitude(right, from, to, pitch);
            std::printf("%s: channel %c at %.1f Hz: left %.0f, right %.0f\n", c.name, 'A' + channel,
                        pitch, onLeft, onRight);
            SCOPED_TRACE(std::string("channel ") + char('A' + channel));
            // A square wave of 31 levels (level 15) has a fundamental of 31 x 256 x 2 / pi.
            const double full = 31 * 256 * 2 / M_PI;
            switch (c.places[channel]) {
            case Left:
                EXPECT_NEAR(onLeft, full, full * 0.1);
                EXPECT_LT(onRight, full * 0.01);
                break;
            case Right:
                EXPECT_NEAR(onRight, full, full * 0.1);
                EXPECT_LT(onLeft, full * 0.01);
                break;
            case Middle:
                EXPECT_NEAR(onLeft, full * M_SQRT1_2, full * 0.1);
                EXPECT_NEAR(onRight, onLeft, onLeft * 0.02);
                break;
            }
        }
    }
}

} // namespace
