// The real program's sound while rewinding, recorded from a private PulseAudio null sink: a
// beeper tone from a snapshot plays, F4 held rewinds it in silence, and let go the tone comes
// back. The tone fades out as the rewinding starts and back in when it ends, without a click.
#include "sound_program.h"
#include "support/sound_recording.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

// A 48K snapshot that toggles the beeper every 2528 T-states: a steady tone of some 690 Hz.
void WriteToneSnapshot(const std::string& path) {
    std::vector<uint8_t> file(27 + 49152, 0);
    const std::vector<uint8_t> program = {0xF3, 0x3E, 0x00, 0xEE, 0x10, 0xD3, 0xFE,
                                          0x06, 192,  0x10, 0xFE, 0x18, 0xF6};
    std::copy(program.begin(), program.end(), file.begin() + 27 + 0x4000);
    file[27 + 0xFEFE - 0x4000] = 0x00; // the program counter on the stack at 0xFEFE
    file[27 + 0xFEFF - 0x4000] = 0x80;
    file[23] = 0xFE;
    file[24] = 0xFE;
    file[25] = 1;
    file[26] = 7;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

int Peak(const std::vector<int16_t>& recording, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, recording.size()); ++i)
        peak = std::max(peak, std::abs(int(recording[i])));
    return peak;
}

// The longest run of silence at least a second into the recording: [start, end).
std::pair<size_t, size_t> LongestSilence(const std::vector<int16_t>& recording) {
    constexpr int quiet = 300;
    std::pair<size_t, size_t> longest{0, 0};
    size_t start = sampleRate;
    for (size_t i = sampleRate; i <= recording.size(); ++i) {
        if (i < recording.size() && std::abs(recording[i]) < quiet) continue;
        if (i - start > longest.second - longest.first) longest = {start, i};
        start = i + 1;
    }
    return longest;
}

class RewindSoundTest : public e2e::SoundProgramTest {
  protected:
    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        firstDisplay = 270;
        e2e::SoundProgramTest::SetUp();
    }

    // The tone for three seconds, a second of F4 held, two seconds more.
    std::vector<int16_t> RecordSession() {
        const std::string snapshot = configFolder.filePath("tone.sna").toStdString();
        WriteToneSnapshot(snapshot);
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
            << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\nRewind=1\n";
        setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
        const QString recordingFile = configFolder.filePath("monitor.raw");
        QProcess recorder;
        EXPECT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
        std::this_thread::sleep_for(300ms);
        StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", snapshot});
        std::this_thread::sleep_for(3s);
        system(("xdotool windowfocus " + window + " keydown F4").c_str());
        std::this_thread::sleep_for(1s);
        system("xdotool keyup F4");
        std::this_thread::sleep_for(2s);
        e2e::Stop(mirelt);
        mirelt = -1;
        recorder.terminate();
        EXPECT_TRUE(recorder.waitForFinished(5000));
        unsetenv("PULSE_SERVER");
        return ReadRecording(recordingFile);
    }
};

// What is wrong with a recording of the session, one line each; empty when nothing is.
std::string ProblemsOf(const std::vector<int16_t>& recording) {
    std::string problems;
    const auto [start, end] = LongestSilence(recording);
    const double seconds = double(end - start) / sampleRate;
    // The second held, less the sound queued ahead that plays out with its fade.
    if (seconds < 0.7 || seconds > 1.3)
        return "the longest silence lasts " + std::to_string(seconds) + " s, not the second held";
    const int full = Peak(recording, start - sampleRate / 2, start - sampleRate / 4);
    if (full < 3000) problems += "no tone before the rewinding\n";
    if (Peak(recording, end + sampleRate / 4, end + sampleRate / 2) < full / 2)
        problems += "no tone after it\n";
    const size_t half = sampleRate / 2000;
    if (!(Peak(recording, start - half, start) < full * 3 / 10)) problems += "no fade out\n";
    if (!(Peak(recording, end, end + half) < full * 3 / 10)) problems += "no fade in\n";
    return problems;
}

// As with the other recordings, a freshly woken null sink may cut a fade short once: the
// session runs once more then, and a fault of the program fails both runs.
TEST_F(RewindSoundTest, RewindingIsSilentAndFadesOutAndBackInWithoutAClick) {
    std::string problems;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        problems = ProblemsOf(RecordSession());
        if (problems.empty() || HasFailure()) break;
        std::printf("attempt %d:\n%s", attempt, problems.c_str());
    }
    EXPECT_EQ(problems, "");
}

} // namespace
