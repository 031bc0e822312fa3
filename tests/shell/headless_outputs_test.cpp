// A headless run's files: the PNG byte for byte as File > Save Screenshot writes the same
// picture, and the WAV the sound at 44100 Hz through the window's output stage.
#include "shell_test_support.h"

#include "shell/headless_outputs.h"
#include "shell/screenshots.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <memory>

// Checks each output against something outside the writer: the PNG must match the bytes the window
// saves for the same picture, and the WAV is decoded by hand for its header, length and pitch. A
// window is built before each test, and both tests write into the settings folder. The WAV calls
// go in order: start, one call a frame, finish, and then the file is read.
class HeadlessOutputsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordedWavePlatform> platform;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

  private slots:
    void init() {
        BuildTestWindow(settings, prompts, platform, window);
        window->show();
    }
    // The window goes while the platform still exists. Left to the members' own destruction, the
    // platform would go first, being declared last.
    void cleanup() { window.reset(); }

    void PngIsTheScreenshotsEncoding() {
        // Red is the low byte, so paper is blue; if one writer swapped red and blue, the files
        // would differ.
        constexpr uint32_t border = 0x00C0C0, paper = 0xC00000, ink = 0x00FF00;
        std::array<uint8_t, 256 * 192> pixels{};
        std::array<uint32_t, 16> palette{};
        palette[1] = paper;
        palette[2] = ink;
        pixels.fill(1);
        pixels[50 * 256 + 100] = 2;
        platform->SetBackgroundColour(border);
        platform->BlitPicture(pixels.data(), 256, 192, palette.data(), 0, 0, 256, 192, 1, 1);
        QCoreApplication::processEvents();
        QVERIFY(SaveScreenshot(*window, PathOf("window.png"), ScreenshotKind::PngOneTimes));

        // 280 is 12 + 256 + 12 and 220 is 16 + 192 + 12, the window's borders. The ink pixel at
        // 100, 50 lands at 112, 66.
        RgbPicture picture{280, 220, std::vector<uint32_t>(280 * 220, border)};
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                picture.colours[size_t((y + 16) * 280 + x + 12)] = palette[pixels[y * 256 + x]];
        QtHeadlessOutputs outputs;
        std::string reason;
        QVERIFY2(outputs.WritePng(PathOf("headless.png").toStdString(), picture, reason),
                 reason.c_str());
        QCOMPARE(ReadAll(PathOf("headless.png")), ReadAll(PathOf("window.png")));

        QVERIFY(!outputs.WritePng(PathOf("missing/shot.png").toStdString(), picture, reason));
        QVERIFY(!reason.empty());
    }

    // A 1 kHz square wave at the 48K's sampling rate, 50 frames of 20 ms: a second of sound.
    void WavHoldsTheSoundAtItsRate() {
        QtHeadlessOutputs outputs;
        std::string reason;
        const std::string path = PathOf("run.wav").toStdString();
        QVERIFY2(outputs.StartWav(path, reason), reason.c_str());
        // 69888 / 158 is about 442.3 samples a frame, rounded up to 443.
        std::array<uint8_t, 443> samples{};
        double phase = 0;
        const double rate = 69888.0 * 50 / 158; // the 48K's samples a second
        for (int frame = 0; frame < 50; ++frame) {
            for (uint8_t& sample : samples) {
                // The levels lie 32 either side of 128, and the phase runs on across frames so
                // that no frame edge breaks the wave.
                sample = std::fmod(phase, 1.0) < 0.5 ? 160 : 96;
                phase += 1000 / rate;
            }
            outputs.AddWavFrame(
                {samples.data(), int(samples.size()), double(samples.size()), 20000});
        }
        QVERIFY2(outputs.FinishWav(reason), reason.c_str());

        const QByteArray file = ReadAll(QString::fromStdString(path));
        QVERIFY(file.size() > 44);
        QCOMPARE(file.mid(0, 4), QByteArray("RIFF"));
        // Little-endian. Without the uint8_t casts a low byte of 0x80 or more could sign-extend
        // over the high one. 44100 is 0xAC44, so word(24) holds all of it and word(26) is 0.
        const auto word = [&](int at) {
            return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
        };
        QCOMPARE(word(22), uint16_t(1));                                 // mono
        QCOMPARE(word(24) | word(26) << 16, QtHeadlessOutputs::wavRate); // 44100 Hz
        QCOMPARE(word(34), uint16_t(16));
        const int count = (int(file.size()) - 44) / 2;
        QCOMPARE(count, QtHeadlessOutputs::wavRate); // one frame's real time each
        // Rising zero crossings count the cycles; the fade at the start may cost one.
        int rises = 0;
        // Starting from 0 keeps the first high half from counting as a rise. The 50 * 443 samples
        // hold about 1001.5 cycles, hence at most 1001 rises.
        int16_t last = 0;
        for (int i = 0; i < count; ++i) {
            const int16_t sample = int16_t(word(44 + 2 * i));
            if (last < 0 && sample >= 0) ++rises;
            last = sample;
        }
        QVERIFY2(rises >= 998 && rises <= 1001, qPrintable(QString::number(rises)));
    }
};

QTEST_MAIN(HeadlessOutputsTest)
#include "headless_outputs_test.moc"
