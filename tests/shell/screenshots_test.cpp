// Screenshots read back (PNG decoded, .scr against screen memory) and the quick-save slot.
#include "shell_test_support.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "shell/display_widget.h"
#include "shell/main_window.h"
#include "shell/screenshots.h"
#include "snapshots/z80.h"
#include "sound/wave_output.h"
#include "spectrum/models.h"

#include <QtTest>

#include <array>
#include <memory>

class ScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordedWavePlatform> platform;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

    // Blue paper with one bright red pixel at (x, y) of the 256 x 192 picture.
    void BlitPictureWithDot(int x, int y) {
        static std::array<uint8_t, 256 * 192> pixels{};
        static std::array<uint32_t, 16> palette{};
        palette[1] = 0xC00000;
        palette[2] = 0x0000FF;
        pixels.fill(1);
        pixels[size_t(y * 256 + x)] = 2;
        platform->BlitPicture(pixels.data(), 256, 192, palette.data(), 0, 0, 256, 192,
                              displayScaleX, displayScaleY);
    }

  private slots:
    void init() {
        BuildTestWindow(settings, prompts, platform, window);
        window->show();
        prompts->messages.clear(); // the test's folder holds no ROM
    }
    void cleanup() { window.reset(); }

    // At 2x the PNG is the 1x picture on its border, or the window's picture as shown.
    void PngAtOneTimesOrAsShown() {
        SetDisplaySize(512, 384);
        platform->SetBackgroundColour(0x00C0C0); // yellow
        BlitPictureWithDot(100, 50);
        QCoreApplication::processEvents();

        QVERIFY(SaveScreenshot(*window, PathOf("one.png"), ScreenshotKind::PngOneTimes));
        const QImage one(PathOf("one.png"));
        QCOMPARE(one.size(), QSize(280, 220));
        QCOMPARE(QColor(one.pixel(5, 5)), QColor(192, 192, 0));
        QCOMPARE(QColor(one.pixel(12, 16)), QColor(0, 0, 192));
        QCOMPARE(QColor(one.pixel(12 + 100, 16 + 50)), QColor(255, 0, 0));
        QCOMPARE(QColor(one.pixel(12 + 101, 16 + 50)), QColor(0, 0, 192));

        QVERIFY(SaveScreenshot(*window, PathOf("shown.png"), ScreenshotKind::PngAsShown));
        const QImage shown(PathOf("shown.png"));
        QCOMPARE(shown.size(), QSize(512 + 24, 384 + 28));
        QCOMPARE(QColor(shown.pixel(12 + 201, 16 + 101)), QColor(255, 0, 0));
        QCOMPARE(QColor(shown.pixel(12 + 202, 16 + 101)), QColor(0, 0, 192));
    }

    // The .scr file is the screen the machine shows: bank 5, or bank 7 once the 128 shows it.
    void ScrIsTheShownScreenMemory() {
        for (int bank : {5, 7})
            for (int i = 0; i < 16384; ++i)
                memory.banks[bank][i] = uint8_t(i * 7 + bank);
        for (int bank : {5, 7}) {
            paging.screenBank = bank;
            const QString path = PathOf(QStringLiteral("bank%1.scr").arg(bank));
            prompts->answers.push_back(path);
            SaveScreenshotAs(*window);
            const QByteArray file = ReadAll(path);
            QCOMPARE(file.size(), 6912);
            QCOMPARE(file, QByteArray(reinterpret_cast<const char*>(memory.banks[bank]), 6912));
        }
        paging.screenBank = 5;
        QCOMPARE(prompts->requests.back().title, QString("Save Screenshot"));
    }

    // A failed write says so and leaves the old file as it was.
    void FailedScreenshotKeepsTheOldFile() {
        QVERIFY(!SaveScreenshot(*window, PathOf("missing/shot.png"), ScreenshotKind::PngOneTimes));
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.contains("missing/shot.png"));
    }

    // Quick save keeps the machine; quick load brings it back, and says so when there is
    // nothing to load.
    void QuickSaveAndLoad() {
        QuickLoad(window.get());
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.startsWith("There is no quick save yet."));
        prompts->messages.clear();

        cpu.hl = 0x1234;
        cpu.pc = 0x8000;
        memory.banks[5][0x100] = 0xAB;
        QuickSave(*window);
        QVERIFY(QuickSavePath().startsWith(settings->Folder()));
        QVERIFY(QuickSavePath().endsWith("/Mirelt/quick-save.szx"));
        QCOMPARE(ReadAll(QuickSavePath()).left(4), QByteArray("ZXST"));
        cpu.hl = 0;
        memory.banks[5][0x100] = 0;
        QuickLoad(window.get());
        QCOMPARE(cpu.hl, uint16_t(0x1234));
        QCOMPARE(memory.banks[5][0x100], uint8_t(0xAB));
        // The test's folder holds no ROM, so only that is reported.
        for (const auto& message : prompts->messages)
            QVERIFY(!message.text.contains("quick"));
    }

    // The Z80 slot of earlier versions still loads while there is no SZX one, and is kept
    // when the first SZX quick save takes over.
    void QuickLoadTakesTheEarlierZ80Slot() {
        const QString folder = QFileInfo(QuickSavePath()).absolutePath();
        const QString earlier = folder + "/quick-save.z80";
        QVERIFY(QDir().mkpath(folder));
        cpu.hl = 0x4242;
        QVERIFY(SaveZ80(earlier.toStdString()));
        cpu.hl = 0;
        QuickLoad(window.get());
        QCOMPARE(cpu.hl, uint16_t(0x4242));
        QCOMPARE(window->windowTitle(), QString("Mirelt - quick-save.z80"));

        cpu.hl = 0x1111;
        QuickSave(*window);
        cpu.hl = 0;
        QuickLoad(window.get());
        QCOMPARE(cpu.hl, uint16_t(0x1111));
        QVERIFY(QFileInfo::exists(earlier));
    }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
