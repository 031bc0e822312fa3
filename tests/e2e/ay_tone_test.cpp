// The AY's pitch from the outside: a 128 snapshot holding a steady tone on channel A, opened by
// the real program, played through a private PulseAudio null sink and recorded from its monitor,
// in both timing modes. The chip gives 1 773 000 / (16 x 252) = 439.73 Hz; every second of the
// recording must lie within 0.05 % of it.
#include "sound_program.h"
#include "support/sound_recording.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace std::chrono_literals;

constexpr uint16_t tonePeriod = 252;
constexpr double chipPitch = 1773000.0 / (16 * tonePeriod);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A version 2 snapshot of a 128 (mode 3) halted at 0x8000 with interrupts off, its AY set to
// tone A alone at level 15, and all eight RAM pages stored whole.
std::vector<uint8_t> ToneSnapshot() {
    std::vector<uint8_t> file(30, 0);
    file[8] = 0x00; // SP 0x8000
    file[9] = 0x80;
    file[12] = 7 << 1; // white border
    std::vector<uint8_t> extra(23, 0);
    extra[0] = 0x00; // PC 0x8000
    extra[1] = 0x80;
    extra[2] = 3; // 128K in a version 2 file
    uint8_t* ay = &extra[7];
    ay[0] = tonePeriod;
    ay[7] = 0x3E;
    ay[8] = 15;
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

class AYToneTest : public e2e::SoundProgramTest {
  protected:
    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        firstDisplay = 230;
        e2e::SoundProgramTest::SetUp();
        // The program from a folder of its own, with 128 ROM images that the halted snapshot
        // never runs, so that no message about missing ones holds it up.
        programFolder = configFolder.filePath("program").toStdString();
        std::filesystem::create_directories(programFolder);
        std::filesystem::copy_file(std::string(MIRELT_BINARY_DIR) + "/bin/mirelt",
                                   programFolder + "/mirelt");
        for (const char* rom : {"zx128_0.rom", "zx128_1.rom"})
            WriteFile(programFolder + "/" + rom, std::vector<uint8_t>(16384, 0));
        snapshot = configFolder.filePath("tone.z80").toStdString();
        WriteFile(snapshot, ToneSnapshot());
    }

    // Six seconds of the program playing the tone, recorded from the sink.
    std::vector<int16_t> Record(bool exact) {
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
            << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\nEmulatedModel=1\nExactHardware="
            << (exact ? 1 : 0) << "\n";
        setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
        const QString recordingFile = configFolder.filePath("monitor.raw");
        QProcess recorder;
        EXPECT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
        std::this_thread::sleep_for(300ms);
        StartProgram({programFolder + "/mirelt", snapshot});
        std::this_thread::sleep_for(6s);
        e2e::Stop(mirelt);
        mirelt = -1;
        recorder.terminate();
        EXPECT_TRUE(recorder.waitForFinished(5000));
        unsetenv("PULSE_SERVER");
        return ReadRecording(recordingFile);
    }

    std::string programFolder, snapshot;
};

// The 128's AY stepped by 22 050 samples a second while the machine takes 22 159 played 0.5 %
// sharp: 441.9 Hz.
TEST_F(AYToneTest, TheToneSoundsAtTheChipsPitchInBothTimingModes) {
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact timing" : "simplified timing");
        const std::vector<int16_t> recording = Record(exact);
        // From the first loud sample: a second for the freshly woken sink to settle, then two
        // and a half seconds of tone.
        size_t start = 0;
        while (start < recording.size() && std::abs(recording[start]) < 1000)
            ++start;
        const size_t from = start + sampleRate, to = from + sampleRate * 5 / 2;
        ASSERT_GE(recording.size(), to) << "recorded " << recording.size() << " samples";
        const std::vector<double> crossings = RisingCrossings(recording, from, to);
        ASSERT_GT(crossings.size(), 1000u);
        const double measured =
            sampleRate * double(crossings.size() - 1) / (crossings.back() - crossings.front());
        const ToneSteadiness steadiness = MeasureSteadiness(crossings, chipPitch);
        std::printf("%s: %.3f Hz (the chip's %.3f), worst second %.4f %%\n",
                    exact ? "exact" : "simplified", measured, chipPitch,
                    steadiness.worstSecond * 100);
        EXPECT_LT(steadiness.worstSecond, 0.0005);
    }
}

} // namespace
