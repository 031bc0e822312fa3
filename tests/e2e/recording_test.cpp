// The real program records what it plays and shows: a beeper tone from a snapshot played into
// a private PulseAudio null sink is recorded with Record > Sound to WAV, the picture with
// Record > Animation (GIF), both at once, and the files are read back with sox and
// ImageMagick.
#include "sound_program.h"
#include "support/sound_recording.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// A 48K snapshot that toggles the beeper every 2528 T-states (691.14 Hz at 50 frames a
// second) on a red border.
void WriteToneSnapshot(const std::string& path) {
    std::vector<uint8_t> file(27 + 49152, 0);
    const std::vector<uint8_t> program = {0xF3, 0x3E, 0x02, 0xEE, 0x10, 0xD3, 0xFE,
                                          0x06, 192,  0x10, 0xFE, 0x18, 0xF6};
    std::copy(program.begin(), program.end(), file.begin() + 27 + 0x4000);
    // Paper white, ink black, and a bar of ink across the middle of the picture.
    std::fill(file.begin() + 27 + 0x1800, file.begin() + 27 + 0x1B00, 0x38);
    std::fill(file.begin() + 27 + 0x0800, file.begin() + 27 + 0x0820, 0xFF);
    file[27 + 0xFEFE - 0x4000] = 0x00;
    file[27 + 0xFEFF - 0x4000] = 0x80;
    file[23] = 0xFE;
    file[24] = 0xFE;
    file[25] = 1;
    file[26] = 2;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(uint8_t(text.back())))
        text.pop_back();
    return text;
}

class RecordingTest : public e2e::SoundProgramTest {
  protected:
    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        firstDisplay = 210;
        e2e::SoundProgramTest::SetUp();
    }

    void Key(const std::string& keys) {
        system(("xdotool windowfocus " + window + " key --delay 200 " + keys).c_str());
    }

    // A Record menu item that asks for a file: the dialog whose title matches `title` (an awk
    // regular expression) gets the path.
    void RecordInto(const std::string& keys, const std::string& title, const std::string& path) {
        Key(keys);
        ASSERT_FALSE(WaitForWindow(title).empty()) << "no dialog " << title;
        std::this_thread::sleep_for(300ms);
        system(("xdotool type --delay 10 '" + path + "'").c_str());
        system("xdotool key Return");
        e2e::WaitUntil([&] { return e2e::FindWindow(title).empty(); }, 10s);
    }
};

TEST_F(RecordingTest, SoundAndAnimationRecordedAtOnceReadBackWithSoxAndImageMagick) {
    const std::string snapshot = configFolder.filePath("tone.sna").toStdString();
    const std::string wav = configFolder.filePath("tone.wav").toStdString();
    const std::string gif = configFolder.filePath("tone.gif").toStdString();
    WriteToneSnapshot(snapshot);
    StoreSettings("");
    std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString())
        << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\nDisplayWidth=256\nDisplayHeight=192\n";
    setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", snapshot});
    std::this_thread::sleep_for(3s); // a freshly started null sink takes its first sound late

    RecordInto("alt+r w", "Record Sound to WAV", wav);
    RecordInto("alt+r a", "Record Animation \\(GIF\\)", gif);
    const auto gifStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    const QImage shot = Screenshot("recording-sound-and-gif");
    Key("alt+r s");
    const double gifSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - gifStart).count();
    ASSERT_TRUE(e2e::WaitUntil([&] { return std::filesystem::exists(gif); }, 10s))
        << "no GIF saved";
    ASSERT_TRUE(std::filesystem::exists(wav)) << "no WAV saved";
    e2e::Stop(mirelt);
    mirelt = -1;
    unsetenv("PULSE_SERVER");
    // The status strip names both while they run, in dark red at its right end.
    int marked = 0;
    for (int y = shot.height() - 25; y < shot.height(); ++y)
        for (int x = shot.width() / 2; x < shot.width(); ++x)
            marked += QColor(shot.pixel(x, y)).red() > 120 && QColor(shot.pixel(x, y)).green() < 60;
    EXPECT_GT(marked, 20) << "no recording mark in the status strip";

    // The WAV: the device's 48 000 Hz, mono, 16 bits, a little over the time recorded, and
    // the tone at its pitch over its last second.
    EXPECT_EQ(Trimmed(e2e::Output("soxi -r '" + wav + "'")), "48000");
    EXPECT_EQ(Trimmed(e2e::Output("soxi -c '" + wav + "'")), "1");
    EXPECT_EQ(Trimmed(e2e::Output("soxi -b '" + wav + "'")), "16");
    const double wavSeconds = std::stod("0" + Trimmed(e2e::Output("soxi -D '" + wav + "'")));
    EXPECT_GT(wavSeconds, gifSeconds);
    EXPECT_LT(wavSeconds, gifSeconds + 15);
    // Loud over its last second (sox's own rough frequency is no measure of a square wave)...
    const std::string stat = e2e::Output("sox '" + wav + "' -n trim -1.2 1 stat 2>&1");
    const size_t rms = stat.find("RMS     amplitude:");
    ASSERT_NE(rms, std::string::npos) << stat;
    EXPECT_GT(std::stod(stat.substr(rms + 18)), 0.05) << stat;
    // ... and the tone at its pitch there, in the samples sox decodes.
    const QString raw = configFolder.filePath("tone.raw");
    ASSERT_EQ(
        system(("sox '" + wav + "' -t raw -e signed -b 16 '" + raw.toStdString() + "'").c_str()),
        0);
    const std::vector<int16_t> samples = ReadRecording(raw);
    ASSERT_GT(samples.size(), size_t(2 * sampleRate));
    const size_t end = samples.size() - sampleRate / 10;
    EXPECT_EQ(DominantFrequency(samples, end - sampleRate, end, 600, 800), 691);

    // The GIF: a frame every 1/50 s for the time recorded, the first one whole at 280 x 220,
    // the 16 Spectrum colours as its palette.
    std::istringstream frames(e2e::Output("identify -format '%T %w %h\\n' '" + gif + "'"));
    std::map<std::string, int> delays;
    std::string firstSize, line;
    int count = 0;
    while (std::getline(frames, line)) {
        std::istringstream fields(line);
        std::string delay, width, height;
        fields >> delay >> width >> height;
        ++delays[delay];
        if (count++ == 0) firstSize = width + "x" + height;
    }
    EXPECT_EQ(firstSize, "280x220");
    EXPECT_EQ(delays, (std::map<std::string, int>{{"2", count}}));
    EXPECT_NEAR(count, gifSeconds * 50, 50);
    const std::string verbose = e2e::Output("identify -verbose '" + gif + "[0]'");
    EXPECT_NE(verbose.find("Colormap entries: 16"), std::string::npos) << verbose;
    for (const char* colour :
         {"#000000", "#0000C0", "#C00000", "#C000C0", "#00C000", "#00C0C0", "#C0C000", "#C0C0C0",
          "#0000FF", "#FF0000", "#FF00FF", "#00FF00", "#00FFFF", "#FFFF00", "#FFFFFF"})
        EXPECT_NE(verbose.find(colour), std::string::npos) << colour;
    // A frame of it as a picture, to look at: red border, white paper, the black bar.
    const std::string png = std::string(MIRELT_BINARY_DIR) + "/e2e-shots/recording-gif-frame.png";
    ASSERT_EQ(system(("convert '" + gif + "[0]' '" + png + "'").c_str()), 0);
    const QImage frame(QString::fromStdString(png));
    ASSERT_EQ(frame.size(), QSize(280, 220));
    EXPECT_EQ(QColor(frame.pixel(4, 4)), QColor(192, 0, 0));
    EXPECT_EQ(QColor(frame.pixel(140, 40)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(frame.pixel(140, 16 + 64)), QColor(0, 0, 0));
}

} // namespace
