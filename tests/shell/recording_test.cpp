// The Record menu: an animated GIF of the booted machine decoded back with giflib, the sound
// as a private sound server's device takes it read back from the WAV file, the largest WAV,
// and the targets that are refused.
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/rom_images.h"
#include "machine/ula_frame.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "shell/frame_picture.h"
#include "shell/frame_queue.h"
#include "shell/record_menu.h"
#include "shell/screenshots.h"
#include "shell/sound_recorder.h"
#include "shell/stereo_mix.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "spectrum/pacing.h"
#include "support/free_rom.h"
#include "support/private_sound_server.h"
#include "support/sound_recording.h"

#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <gif_lib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

// The Qt platform whose frame loop returns after the frames asked for.
class FramePlatform : public RecordedWavePlatform {
  public:
    void ProcessEvents() override {
        QtPlatform::ProcessEvents();
        if (++framesRun >= framesWanted) machineStopRequested = true;
    }
    int framesRun = 0, framesWanted = 0;
};

struct DecodedGif {
    int width = 0, height = 0;
    std::vector<uint32_t> palette; // red + 256 * green + 65536 * blue
    std::vector<int> delays;
    std::vector<QRect> rectangles;
    QImage last; // every frame drawn over the one before
};

DecodedGif Decode(const QString& path) {
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif) return decoded;
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
        decoded.width = gif->SWidth;
        decoded.height = gif->SHeight;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& colour = gif->SColorMap->Colors[i];
            decoded.palette.push_back(colour.Red + 256u * colour.Green + 65536u * colour.Blue);
        }
        std::vector<uint8_t> canvas(size_t(gif->SWidth * gif->SHeight), 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& at = image.ImageDesc;
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            decoded.delays.push_back(control.DelayTime);
            decoded.rectangles.push_back(QRect(at.Left, at.Top, at.Width, at.Height));
            for (int y = 0; y < at.Height; ++y)
                for (int x = 0; x < at.Width; ++x)
                    canvas[size_t((at.Top + y) * gif->SWidth + at.Left + x)] =
                        image.RasterBits[y * at.Width + x];
        }
        decoded.last = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                const uint32_t colour = decoded.palette[canvas[size_t(y * gif->SWidth + x)]];
                decoded.last.setPixel(x, y,
                                      qRgb(colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
            }
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

struct WavFile {
    QByteArray header;
    int channels = 0, rate = 0, bits = 0;
    uint32_t riffSize = 0, dataSize = 0;
    std::vector<int16_t> samples;
};

WavFile ReadWav(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    WavFile wav;
    if (bytes.size() < 44) return wav;
    auto u16 = [&](int at) { return int(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    wav.header = bytes.left(44);
    wav.riffSize = u32(4);
    wav.channels = u16(22);
    wav.rate = int(u32(24));
    wav.bits = u16(34);
    wav.dataSize = u32(40);
    wav.samples.resize(size_t(bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.constData() + 44, wav.samples.size() * 2);
    return wav;
}

// Files written while it lives grow no larger than `bytes`: a write past that fails with
// "File too large", as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }

  private:
    rlimit before{};
};

} // namespace

class RecordingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<FramePlatform> platform;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PrivateSoundServer> soundServer;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

    // The Record menu's item, enabled as the menu would show it.
    QAction* RecordItem(const QString& caption) {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("recordMenu"));
        if (!menu) return nullptr;
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            if (item->text() == caption) return item;
        return nullptr;
    }

    void Choose(const QString& caption) {
        QAction* item = RecordItem(caption);
        QVERIFY2(item && item->isEnabled(), qPrintable(caption));
        item->trigger();
    }

    QString Mark() const {
        auto* mark = window->findChild<QLabel*>(QStringLiteral("recordingMark"));
        return mark && mark->isVisible() ? mark->text() : QString();
    }

    void RunFrames(int frames) {
        platform->framesRun = 0;
        platform->framesWanted = frames;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
    }

  private slots:
    void init() {
        settings = std::make_unique<TemporarySettings>();
        prompts = std::make_unique<ScriptedPrompts>();
        platform = std::make_unique<FramePlatform>();
        currentPlatform = platform.get();
        BuildColourTables();
        BuildScreenAddrTable();
        BuildParityTable();
        window = std::make_unique<MainWindow>();
        platform->AttachWindow(window.get());
        window->show();
        soundOpen = false;
        interruptDelay = 0;
        SetDisplaySize(256, 192);
    }

    void cleanup() {
        window.reset();
        hardware.exact = false;
        currentPlatform = nullptr;
        platform.reset();
    }

    void RecordsTheBootedMachineFrameByFrame_data() {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QSize>("size");
        QTest::newRow("simplified") << false << QSize(280, 220);
        QTest::newRow("exact timing") << true << QSize(320, 240);
    }

    // Every frame a GIF frame of 2/100 s in the 16 colours; after the first only what changed
    // is stored, and the frames drawn one over the other give the picture the window shows.
    void RecordsTheBootedMachineFrameByFrame() {
        QFETCH(bool, exact);
        QFETCH(QSize, size);
        if (!std::filesystem::exists(freeROM)) QSKIP("the free 48K ROM is not installed");
        hardware.exact = exact;
        QVERIFY(OpenROMImage(freeROM));
        MarkAllDirty();
        ReleaseAllKeys();
        StartPacing(platform->Microseconds());
        RunFrames(120); // the ROM clears the screen and shows its message
        // A 1 typed: the edit line holds it and the flashing cursor.
        ApplyKeyEvent(true, '1', 0);
        RunFrames(5);
        ApplyKeyEvent(false, '1', 0);
        RunFrames(5);

        const QString path = PathOf("boot.gif");
        prompts->answers.push_back(path);
        Choose("&Animation (GIF)...");
        QCOMPARE(prompts->requests.back().title, QString("Record Animation (GIF)"));
        QCOMPARE(Mark(), QString("Recording GIF"));
        QVERIFY(!RecordItem("&Animation (GIF)...")->isEnabled());
        RunFrames(20);
        ApplyKeyEvent(true, '2', 0);
        RunFrames(5);
        ApplyKeyEvent(false, '2', 0);
        RunFrames(15);
        SetBorderColour(2);
        RunFrames(40);
        QVERIFY2(!QFileInfo::exists(path), "the file appeared before the recording ended");
        Choose("&Stop");
        QCOMPARE(Mark(), QString());
        QVERIFY(!RecordItem("&Stop")->isEnabled());

        const DecodedGif gif = Decode(path);
        QCOMPARE(QSize(gif.width, gif.height), size);
        QCOMPARE(gif.palette, std::vector<uint32_t>(paletteColours.begin(), paletteColours.end()));
        QCOMPARE(gif.delays, std::vector<int>(80, 2));
        QCOMPARE(gif.rectangles.front(), QRect(QPoint(0, 0), size));
        // The border change is the whole picture; the 2 typed and the cursor moving on, a few
        // cells of the edit line; nothing else changes.
        QCOMPARE(gif.rectangles[40], QRect(QPoint(0, 0), size));
        int changes = 0;
        for (size_t i = 1; i < gif.rectangles.size(); ++i) {
            if (i == 40 || gif.rectangles[i].size() == QSize(1, 1)) continue;
            QVERIFY(gif.rectangles[i].width() <= 24 && gif.rectangles[i].height() <= 8);
            ++changes;
        }
        QVERIFY(changes >= 1);
        QCOMPARE(gif.last, ScreenshotImage(*window, true));
    }

    // A target the recording cannot be written to is reported and nothing starts; with no
    // sound open there is nothing to record, and no file is asked for.
    void RefusedTargetsChangeNothing() {
        QDir(settings->Folder()).mkdir("folder.gif");
        const struct {
            QString caption, answer, message;
        } cases[] = {
            {"&Animation (GIF)...", PathOf("missing/a.gif"),
             "The animation '" + PathOf("missing/a.gif") +
                 "' could not be started: No such file or directory. Nothing was written."},
            {"&Animation (GIF)...", PathOf("folder.gif"),
             "The animation '" + PathOf("folder.gif") +
                 "' could not be started: Is a directory. Nothing was written."},
            {"Sound to &WAV...", PathOf("sound.wav"),
             "There is no sound to record: sound is switched off, or no sound device could be "
             "opened (Options > General Settings)."},
        };
        for (const auto& c : cases) {
            prompts->messages.clear();
            prompts->requests.clear();
            prompts->answers = {c.answer};
            Choose(c.caption);
            QCOMPARE(prompts->messages.size(), size_t(1));
            QCOMPARE(prompts->messages[0].text, c.message);
            QCOMPARE(prompts->messages[0].icon, MessageIcon::Exclamation);
            QCOMPARE(Mark(), QString());
            QVERIFY(!RecordItem("&Stop")->isEnabled());
            QVERIFY(RecordItem(c.caption)->isEnabled());
        }
        QCOMPARE(prompts->requests.size(), size_t(0)); // the sound asked for no file
        QCOMPARE(QDir(settings->Folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Pelk.ini"});
    }

    void RecordsTheSoundTheDeviceTakes_data() {
        QTest::addColumn<int>("chosen");
        QTest::newRow("mono") << int(StereoMode::Mono);
        QTest::newRow("ABC stereo") << int(StereoMode::Abc);
    }

    // The sound as the device takes it, through the menu: the device's rate and channels, as
    // long as it played, the tone at its pitch; in stereo a tone on AY channel A on the left
    // alone and one on C on the right alone. A folder that takes no file is refused first.
    void RecordsTheSoundTheDeviceTakes() {
        QFETCH(int, chosen);
        const auto mode = StereoMode(chosen);
        const bool stereo = mode != StereoMode::Mono;
        // Qt keeps talking to the first server it met: one two-channel server serves both.
        if (!soundServer) soundServer = std::make_unique<PrivateSoundServer>(2);
        if (!soundServer->failure.empty()) QSKIP(soundServer->failure.c_str());
        qputenv("PULSE_SERVER", soundServer->Address().toUtf8());
        platform->Audio().SetStereoMode(mode);
        std::string error;
        QVERIFY2(platform->Audio().Open(error), error.c_str());
        const int rate = platform->Audio().SampleRate();
        const int channels = platform->Audio().Channels();
        // A freshly started null sink takes nothing for a second or two: the device is kept
        // fed until it has taken a fifth of a second.
        struct : SoundTap {
            size_t taken = 0;
            void Take(std::span<const int16_t> samples) override { taken += samples.size(); }
            void OutputClosed() override {}
        } warmUp;
        platform->Audio().SetTap(&warmUp);
        for (int i = 0; i < 1000 && warmUp.taken < size_t(rate / 5); ++i) {
            QCoreApplication::processEvents();
            platform->Audio().Feed();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        platform->Audio().SetTap(nullptr);
        QVERIFY2(warmUp.taken >= size_t(rate / 5), "the sound server took no sound");

        prompts->answers = {PathOf("missing/tone.wav")};
        Choose("Sound to &WAV...");
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.contains("could not be started: No such file"));
        QCOMPARE(Mark(), QString());

        const QString path = PathOf("tone.wav");
        prompts->answers = {path};
        Choose("Sound to &WAV...");
        QCOMPARE(prompts->requests.back().title, QString("Record Sound to WAV"));
        QCOMPARE(Mark(), QString("Recording sound"));
        // 0 and 31 for 16 samples each at 22 050 Hz: 689.06 Hz, a frame every 20 ms; in stereo
        // that on channel A and 1102.5 Hz (10 samples each) on C.
        std::vector<uint8_t> frame(441), shares(3 * 441);
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 75; ++n) {
            for (size_t i = 0; i < frame.size(); ++i) {
                const int at = n * 441 + int(i);
                shares[3 * i] = (at / 16) % 2 ? 31 : 0;
                shares[3 * i + 2] = stereo && (at / 10) % 2 ? 31 : 0;
                frame[i] = uint8_t(shares[3 * i] + shares[3 * i + 2]);
            }
            platform->Audio().PlayFrame(
                {frame.data(), int(frame.size()), 441.0, 20000, stereo ? shares.data() : nullptr});
            const auto due = start + std::chrono::milliseconds(20 * (n + 1));
            while (std::chrono::steady_clock::now() < due) {
                QCoreApplication::processEvents();
                platform->Audio().Feed();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        const double played =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Choose("&Stop");
        platform->Audio().Close();
        qunsetenv("PULSE_SERVER");
        QCOMPARE(Mark(), QString());

        const WavFile wav = ReadWav(path);
        QCOMPARE(wav.header.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.header.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(wav.header.mid(36, 4), QByteArray("data"));
        QCOMPARE(wav.channels, channels);
        QCOMPARE(channels, stereo ? 2 : 1);
        QCOMPARE(wav.rate, rate);
        QCOMPARE(wav.bits, 16);
        QCOMPARE(size_t(wav.dataSize), wav.samples.size() * 2);
        QCOMPARE(wav.riffSize, wav.dataSize + 36);
        // All the device took: the time played, give or take the queue toward it.
        const double seconds = double(wav.samples.size()) / channels / rate;
        QVERIFY2(std::abs(seconds - played) < 0.1,
                 qPrintable(QString("%1 s recorded of %2 s").arg(seconds).arg(played)));
        if (rate == sampleRate) {
            const std::vector<int16_t> left = ChannelOf(wav.samples, 0, channels);
            const size_t from = left.size() / 2 - size_t(rate / 4), to = from + size_t(rate / 2);
            QCOMPARE(DominantFrequency(left, from, to, 600, 1200), 689.0);
            if (stereo) {
                const std::vector<int16_t> right = ChannelOf(wav.samples, 1, channels);
                QVERIFY(std::abs(DominantFrequency(right, from, to, 600, 1200) - 1102.5) < 1);
                // Each tone is on its own side alone.
                QVERIFY(Amplitude(left, from, to, 1102.5) <
                        Amplitude(right, from, to, 1102.5) / 100);
                QVERIFY(Amplitude(right, from, to, 689.06) <
                        Amplitude(left, from, to, 689.06) / 100);
            }
        }
    }

    // At the largest size the file holds the recording ends by itself, once, with a whole
    // header.
    void AWavFileEndsAtItsLargestSize() {
        SoundRecorder recorder(1000);
        int ended = 0;
        recorder.onEnded = [&] { ++ended; };
        std::string reason;
        QVERIFY(recorder.Start(PathOf("full.wav").toStdString(), 44100, 2, reason));
        const std::vector<int16_t> samples(300, 7);
        for (int i = 0; i < 3; ++i)
            recorder.Take(samples);
        QVERIFY(recorder.Ended() && recorder.Full());
        QCOMPARE(ended, 1);
        QVERIFY(recorder.Finish(reason));
        const WavFile wav = ReadWav(PathOf("full.wav"));
        QCOMPARE(wav.dataSize, 1000u); // whole sample periods of 4 bytes
        QCOMPARE(wav.samples.size(), size_t(500));
        QCOMPARE(wav.riffSize, 1036u);
        QCOMPARE(wav.channels, 2);
        QCOMPARE(wav.rate, 44100);
    }

    // Closing the window ends the recording and keeps what it holds.
    void ClosingTheWindowKeepsTheRecording() {
        const QString path = PathOf("closed.gif");
        prompts->answers = {path};
        QVERIFY(window->findChild<RecordMenu*>());
        Choose("&Animation (GIF)...");
        RunFrames(3);
        window->close();
        QCOMPARE(Decode(path).delays, std::vector<int>(3, 2));
        QVERIFY(prompts->messages.empty());
    }

    // A write that fails while the recording runs ends it: the GIF with its message once the
    // frame is through, the WAV as soon as its sound is refused. Neither leaves a file.
    void AFailedWriteEndsTheRecordingAndLeavesNoFile() {
        const QString gif = PathOf("noise.gif");
        prompts->answers = {gif};
        Choose("&Animation (GIF)...");
        {
            const FileSizeLimit limit(100000);
            // Frames of noise, some 25 KB each once compressed.
            std::mt19937 random(22);
            for (int frame = 0; frame < 40 && Mark() != QString(); ++frame) {
                for (int i = 0; i < 6912; ++i)
                    memory.banks[5][i] = uint8_t(random());
                MarkAllDirty();
                RunFrames(1);
                QTest::qWait(5);
            }
        }
        QCOMPARE(Mark(), QString());
        QCOMPARE(prompts->messages.size(), size_t(1));
        QCOMPARE(prompts->messages[0].text,
                 "The animation '" + gif +
                     "' could not be saved: File too large. Any file already there was left as "
                     "it was.");

        SoundRecorder recorder;
        bool ended = false;
        recorder.onEnded = [&] { ended = true; };
        std::string reason;
        QVERIFY(recorder.Start(PathOf("noise.wav").toStdString(), 48000, 1, reason));
        {
            const FileSizeLimit limit(100000);
            const std::vector<int16_t> second(48000, 100);
            for (int i = 0; i < 3 && !ended; ++i)
                recorder.Take(second);
        }
        QVERIFY(ended && !recorder.Full());
        QVERIFY(!recorder.Finish(reason));
        QCOMPARE(reason, std::string("File too large"));
        QCOMPARE(QDir(settings->Folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Pelk.ini"});
    }

    // A frame of the other layout keeps its Spectrum picture in place: the simplified one
    // widened with its border colour, the exact one cut down to the smaller border.
    void AFrameOfTheOtherLayoutKeepsThePictureInPlace() {
        screen.pixelBuffer.fill(7);
        screen.pixelBuffer[0] = 9;
        screen.pixelBuffer[191 * 256 + 255] = 10;
        ula.border = 3;
        for (size_t i = 0; i < ula.frame.size(); ++i)
            ula.frame[i] = uint8_t(i % 251 % 16);
        const bool layout = displayLayoutExact;
        auto at = [](const std::vector<uint8_t>& pixels, const FrameShape& shape, int x, int y) {
            return int(pixels[size_t(y * shape.width + x)]);
        };

        displayLayoutExact = false;
        std::vector<uint8_t> wide(320 * 240);
        CaptureFramePicture(exactFrameShape, wide.data());
        QCOMPARE(at(wide, exactFrameShape, 32, 24), 9);
        QCOMPARE(at(wide, exactFrameShape, 32 + 255, 24 + 191), 10);
        QCOMPARE(at(wide, exactFrameShape, 31, 24), 3);
        QCOMPARE(at(wide, exactFrameShape, 319, 239), 3);

        displayLayoutExact = true;
        std::vector<uint8_t> cut(280 * 220);
        CaptureFramePicture(simplifiedFrameShape, cut.data());
        for (auto [x, y] : {std::pair{0, 0}, {12, 16}, {279, 219}, {140, 100}})
            QCOMPARE(at(cut, simplifiedFrameShape, x, y),
                     int(ula.frame[size_t((y + 8) * 320 + x + 20)]));
        displayLayoutExact = layout;
    }

    // A queue that is full leaves a frame out and lets the newest queued one last for it, so
    // the frames' time adds up to the machine's.
    void AFullQueueStretchesItsNewestFrame() {
        FrameQueue queue(2, 4);
        for (uint8_t n = 1; n <= 4; ++n) {
            if (queue.Full()) {
                queue.StretchNewest();
                continue;
            }
            std::fill_n(queue.NextSlot(), 4, n);
            queue.Push();
        }
        QCOMPARE(queue.FramesLeftOut(), uint64_t(2));
        QCOMPARE(int(queue.Oldest()[0]), 1);
        QCOMPARE(queue.OldestFrames(), 1);
        queue.Pop();
        QCOMPARE(int(queue.Oldest()[3]), 2);
        QCOMPARE(queue.OldestFrames(), 3);
        std::fill_n(queue.NextSlot(), 4, 5);
        queue.Push();
        queue.Pop();
        QCOMPARE(int(queue.Oldest()[0]), 5);
        queue.Pop();
        QVERIFY(queue.Empty());
    }
};

QTEST_MAIN(RecordingTest)
#include "recording_test.moc"
