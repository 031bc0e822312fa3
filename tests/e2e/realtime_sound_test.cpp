// The real program's sound from the outside: a beeper tone from a snapshot, played through a
// private PulseAudio null sink and recorded from its monitor while a dialog, the pause and a
// reset interrupt it. Between the interruptions the tone keeps its pitch to 0.1 % and every
// cycle its length; each interruption fades out and back in instead of clicking.
#include "sound_program.h"
#include "support/sound_recording.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// A 48K snapshot that toggles the beeper every 13 * 192 + 32 = 2528 T-states, sixteen sample
// periods exactly: at 50 frames a second a tone of 691.14 Hz whose every cycle is as long as
// the next.
void WriteToneSnapshot(const std::string& path) {
    std::vector<uint8_t> file(27 + 49152, 0);
    const std::vector<uint8_t> program = {0xF3, 0x3E, 0x00, 0xEE, 0x10, 0xD3, 0xFE,
                                          0x06, 192,  0x10, 0xFE, 0x18, 0xF6};
    std::copy(program.begin(), program.end(), file.begin() + 27 + 0x4000);
    // The program counter waits on the stack at 0xFEFE; interrupt mode 1, white border.
    file[27 + 0xFEFE - 0x4000] = 0x00;
    file[27 + 0xFEFF - 0x4000] = 0x80;
    file[23] = 0xFE;
    file[24] = 0xFE;
    file[25] = 1;
    file[26] = 7;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// Where the recording is silent for at least `shortest` samples: [start, end) pairs.
std::vector<std::pair<size_t, size_t>> SilentRuns(const std::vector<int16_t>& recording,
                                                  size_t shortest) {
    constexpr int quiet = 300;
    std::vector<std::pair<size_t, size_t>> runs;
    size_t start = 0;
    for (size_t i = 0; i <= recording.size(); ++i) {
        if (i < recording.size() && std::abs(recording[i]) < quiet) continue;
        if (i - start >= shortest) runs.push_back({start, i});
        start = i + 1;
    }
    return runs;
}

int Peak(const std::vector<int16_t>& recording, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(recording[i])));
    return peak;
}

class RealtimeSoundTest : public e2e::SoundProgramTest {
  protected:
    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        firstDisplay = 180;
        e2e::SoundProgramTest::SetUp();
    }

    // Keys for the main window, or with `toWindow` false for whatever has the focus.
    void Key(const std::string& keys, bool toWindow = true) {
        if (toWindow) system(("xdotool windowfocus " + window).c_str());
        system(("xdotool key --delay 200 " + keys).c_str());
    }

    std::vector<int16_t> RecordSession(std::string& sinkInputs);
};

// What is wrong with a recording of the session below, one line each; empty when nothing is.
std::string ProblemsOf(const std::vector<int16_t>& recording) {
    std::string problems;
    auto problem = [&](const std::string& text) { problems += text + "\n"; };
    // The stretches of tone lie between silences (the tone has none longer than a sample or
    // two): before the program starts, during the dialog, during the pause and after the
    // reset. The machine's own short sounds as it starts and resets are no stretches.
    const auto silences = SilentRuns(recording, sampleRate / 100);
    const double frequency = 50.0 * 69888 / (2 * 2528);
    int stretches = 0;
    for (size_t n = 0; n + 1 < silences.size(); ++n) {
        const size_t start = silences[n].second, end = silences[n + 1].first;
        if (end - start < size_t(sampleRate)) continue;
        ++stretches;
        const std::string where = "tone from " + std::to_string(double(start) / sampleRate) +
                                  " s to " + std::to_string(double(end) / sampleRate) + " s: ";
        // A freshly woken null sink takes its first second or so of sound late: the queue it
        // left behind is dropped with one short fade. Past that the tone is whole.
        const size_t margin = sampleRate / 20, settled = stretches == 1 ? sampleRate : margin;
        const ToneSteadiness steadiness =
            MeasureSteadiness(RisingCrossings(recording, start + settled, end - margin), frequency);
        if (!(steadiness.worstSecond < 0.001))
            problem(where + "a second off by " + std::to_string(steadiness.worstSecond));
        if (!(steadiness.worstCycle < 0.25))
            problem(where + "a cycle off by " + std::to_string(steadiness.worstCycle) + " samples");
        // A fade at each end: the half millisecond next to the silence is far quieter than
        // the tone at full volume.
        const int full = Peak(recording, start + sampleRate / 10, start + sampleRate / 5);
        const size_t half = sampleRate / 2000;
        if (!(Peak(recording, start, start + half) < full * 3 / 10)) problem(where + "no fade in");
        if (!(Peak(recording, end - half, end) < full * 3 / 10)) problem(where + "no fade out");
    }
    if (stretches != 3)
        problem(std::to_string(stretches) + " stretches of tone in " +
                std::to_string(recording.size()) + " samples, not 3");
    return problems;
}

// The program plays a tone through a dialog, a pause and a reset; returns the recording and
// the sink inputs as the server listed them while it played.
std::vector<int16_t> RealtimeSoundTest::RecordSession(std::string& sinkInputs) {
    const std::string snapshot = configFolder.filePath("tone.sna").toStdString();
    WriteToneSnapshot(snapshot);
    QDir().mkpath(configFolder.filePath("config"));
    std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
        << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\n";
    setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);

    const QString recordingFile = configFolder.filePath("monitor.raw");
    QProcess recorder;
    EXPECT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
    std::this_thread::sleep_for(300ms);
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", snapshot});

    std::this_thread::sleep_for(3s);
    sinkInputs = soundServer->SinkInputs();
    Key("alt+h a"); // Help > About Mirelt...: a modal dialog stops the frames
    std::this_thread::sleep_for(1500ms);
    Key("Escape", false);
    std::this_thread::sleep_for(2500ms);
    Key("F9"); // Pause
    std::this_thread::sleep_for(1s);
    Key("F9");
    std::this_thread::sleep_for(2500ms);
    Key("alt+f r"); // File > Reset Spectrum: the ROM starts, silent
    std::this_thread::sleep_for(1500ms);
    e2e::Stop(mirelt);
    mirelt = -1;
    recorder.terminate();
    EXPECT_TRUE(recorder.waitForFinished(5000));
    unsetenv("PULSE_SERVER");

    return ReadRecording(recordingFile);
}

// A rare run has one stop or start cut short as the freshly woken null sink settles; the
// session is run once more then, and a fault of the program fails both runs.
TEST_F(RealtimeSoundTest, ATonePlaysTrueBetweenADialogThePauseAndAResetAndFadesAtEach) {
    std::string sinkInputs, problems;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        problems = ProblemsOf(RecordSession(sinkInputs));
        if (problems.empty() || HasFailure()) break;
        std::printf("attempt %d:\n%s", attempt, problems.c_str());
    }
    EXPECT_EQ(problems, "");
    std::printf("%s", sinkInputs.c_str());
}

} // namespace
