// The real program on a 128 and a +2A whose ROMs are the free ones: Mirelt's start-up ROM and
// the free 48K BASIC, beside a copy of the program under the models' file names. The window
// shows the start-up menu, and a 128K tape given on the command line loads through its Tape
// Loader, shows the program's screen (bank 7) and plays its AY tone into a private PulseAudio
// null sink.
#include "sound_program.h"
#include "support/free_128k_roms.h"
#include "support/sound_recording.h"
#include "tape/tape_builder.h"

#include <QColor>
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace std::chrono_literals;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 10 CLEAR 32767: LOAD "" CODE : RANDOMIZE USR 32768, then tests/rom/program128.asm.
Bytes Tape128() {
    const Bytes loader = {0x00, 0x0A, 0x20, 0x00, 0xFD, '3',  '2',  '7',  '6',  '7',  0x0E, 0x00,
                          0x00, 0xFF, 0x7F, 0x00, ':',  0xEF, '"',  '"',  0xAF, ':',  0xF9, 0xC0,
                          '3',  '2',  '7',  '6',  '8',  0x0E, 0x00, 0x00, 0x00, 0x80, 0x00, 0x0D};
    const Bytes program = ReadFile(MIRELT_BINARY_DIR "/tests/rom/program128.bin");
    return Cat(
        {TapBlock(RomHeader(0, "demo", uint16_t(loader.size()), 10, uint16_t(loader.size()))),
         TapBlock(RomBlock(0xFF, loader)),
         TapBlock(RomHeader(3, "demo code", uint16_t(program.size()), 0x8000, 32768)),
         TapBlock(RomBlock(0xFF, program))});
}

int CountColour(const QImage& shot, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += QColor(shot.pixel(x, y)) == colour;
    return count;
}

// The lines of the picture with at least `least` pixels of the colour.
int LinesWith(const QImage& shot, const QColor& colour, int least) {
    int lines = 0;
    for (int y = 0; y < shot.height(); ++y) {
        int count = 0;
        for (int x = 0; x < shot.width(); ++x)
            count += QColor(shot.pixel(x, y)) == colour;
        lines += count >= least;
    }
    return lines;
}

const QColor brightCyan(0, 255, 255), yellow(192, 192, 0), red(192, 0, 0);

class StartupRomWindowTest : public e2e::SoundProgramTest {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        firstDisplay = 210;
        e2e::SoundProgramTest::SetUp();
    }

    // A copy of the program in a folder of its own with the model's free ROMs beside it; the
    // model stored, exact timing for the +2A, sound on or off.
    std::string InstallProgram(int model, bool sound) {
        const std::string folder = configFolder.filePath("program").toStdString();
        std::filesystem::create_directories(folder);
        for (const char* file : {"mirelt", "spectrum.rom", "README.md"})
            std::filesystem::copy_file(std::string(MIRELT_BINARY_DIR) + "/bin/" + file,
                                       folder + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        InstallFree128KROMs(folder);
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
            << "[Mirelt]\nSoundEnabled=" << sound << "\nEmulatedModel=" << model
            << "\nExactHardware=" << (model >= 3) << "\nDisplayWidth=256\nDisplayHeight=192\n";
        return folder + "/mirelt";
    }
};

TEST_F(StartupRomWindowTest, ShowsTheMenuWithItsBarOnTheTapeLoader) {
    StartProgram({InstallProgram(1, false)});
    // The highlight: eight lines of bright cyan across the window (the title's stripes have
    // far less of it).
    bool shown = false;
    QImage shot;
    for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
        std::this_thread::sleep_for(250ms);
        shot = Screenshot("startup-menu");
        shown = LinesWith(shot, brightCyan, 100) == 8;
    }
    EXPECT_TRUE(shown) << "no highlighted item in the window";
}

TEST_F(StartupRomWindowTest, TapeLoadsThroughTheMenuShowsItsScreenAndPlaysItsTone) {
    if (!soundServer->failure.empty())
        GTEST_SKIP() << "No private sound server: " << soundServer->failure;
    const std::string tape = configFolder.filePath("demo.tap").toStdString();
    const Bytes image = Tape128();
    std::ofstream(tape, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    for (int model : {1, 3}) {
        SCOPED_TRACE("model " + std::to_string(model));
        const std::string program = InstallProgram(model, true);
        setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
        const QString recordingFile = configFolder.filePath("monitor.raw");
        QProcess recorder;
        ASSERT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
        StartProgram({program, tape});

        // The program's screen: yellow and red stripes a pixel wide over the whole picture.
        bool loaded = false;
        for (int attempt = 0; attempt < 60 && !loaded; ++attempt) {
            std::this_thread::sleep_for(250ms);
            const QImage shot = Screenshot("startup-rom-program-" + std::to_string(model));
            loaded = CountColour(shot, yellow) == 256 * 192 / 2 &&
                     CountColour(shot, red) == 256 * 192 / 2;
        }
        EXPECT_TRUE(loaded) << "the tape's program did not show its screen";
        std::this_thread::sleep_for(3s);
        e2e::Stop(mirelt);
        mirelt = -1;
        recorder.terminate();
        EXPECT_TRUE(recorder.waitForFinished(5000));
        unsetenv("PULSE_SERVER");

        // A second of what played before the program stopped: the AY's channel A, its period
        // 252, at the chip's own pitch, and at full volume as loud as the
        // beeper's full swing.
        const std::vector<int16_t> recording = ReadRecording(recordingFile);
        ASSERT_GT(recording.size(), size_t(sampleRate) * 2);
        const size_t to = recording.size() - sampleRate / 2, from = to - sampleRate;
        const double tone = 1773000.0 / (16 * 252); // the chip's own pitch
        EXPECT_NEAR(DominantFrequency(recording, from, to, 200, 2000), tone, 1.5);
        EXPECT_NEAR(SquareSwing(recording, from, to, tone), 31.0, 31.0 * 0.05);
    }
}

} // namespace
