// Start-up from the settings store, the main loop, and the unload that ends it.
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"

#include "machine/display.h"
#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "processor/execute.h"
#include "shell/display_widget.h"
#include "shell/joystick_keys.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"

#include <QtTest>

#include <memory>

class StartupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordedWavePlatform> platform;

  private slots:
    void init() {
        settings = std::make_unique<TemporarySettings>();
        prompts = std::make_unique<ScriptedPrompts>();
        platform = std::make_unique<RecordedWavePlatform>();
    }

    // An empty store starts a 48K at real speed with sound and the largest whole size that
    // fits four fifths of the screen (2x on the test's 800 x 800 screen), and afterwards holds
    // exactly the two display values.
    void EmptyStoreWritesOnlyTheDisplaySize() {
        MainWindow window;
        QCOMPARE(window.screen()->availableGeometry().size(), QSize(800, 800));
        StartMachine(*platform, window);
        QTest::qWait(700); // past the settling of the window's size
        QCOMPARE(settings->Keys(), (QStringList{"DisplayHeight", "DisplayWidth"}));
        QCOMPARE(settings->Value("DisplayWidth"), QString("512"));
        QCOMPARE(settings->Value("DisplayHeight"), QString("384"));
        QCOMPARE(hardware.model, Model(0));
        QCOMPARE(interruptDelay, 20);
        QCOMPARE(window.windowTitle(), QString("Mirelt"));
        QCOMPARE(window.StatusText(), QString("ZX Spectrum 48K"));
        QCOMPARE(window.centralWidget()->size(), QSize(536, 412 + 25));
        QVERIFY(window.isVisible());
        QVERIFY(soundOpen);
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(platform->timerPeriodDepth, 1);
        // The program folder of the test holds no ROM: the model is selected once, and one
        // message says the 48K's image is missing from it.
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.contains(QCoreApplication::applicationDirPath() +
                                                   "\nand this one is missing:\n\nspectrum.rom"));
        QCOMPARE(prompts->messages[0].icon, MessageIcon::Exclamation);

        // Unload: sound closed, timer period restored, the machine told to stop.
        window.close();
        QVERIFY(!soundOpen);
        QCOMPARE(platform->waveCloses, 1);
        QCOMPARE(platform->timerPeriodDepth, 0);
        QVERIFY(machineStopRequested);
        CloseWaveOutput();
    }

    // A stored model without its ROM images: selected once, one message naming every missing
    // file and the folder, and the 48K runs on its ROM with the strip saying so.
    void StoredModelWithoutItsROMsStartsThe48K() {
        settings->Set("EmulatedModel", "3");
        settings->Set("SoundEnabled", "0");
        platform->programFolder = settings->Folder().toStdString();
        Write(settings->Folder() + "/spectrum.rom", QByteArray(16384, '\x76'));
        MainWindow window;
        StartMachine(*platform, window);
        QCOMPARE(hardware.model, Model(0));
        QCOMPARE(window.StatusText(), QString("ZX Spectrum 48K"));
        QCOMPARE(memory.banks[8][0], uint8_t(0x76));
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.contains(
            settings->Folder() +
            "\nand these are missing:\n\nplus2a_0.rom\nplus2a_1.rom\nplus2a_2.rom\nplus2a_3.rom"
            "\n\nThe ZX Spectrum 48K runs instead."));
        window.close();
    }

    void StoredSettingsApply() {
        settings->Set("DisplayWidth", "512");
        settings->Set("DisplayHeight", "384");
        settings->Set("InterruptDelay", "40");
        settings->Set("SoundEnabled", "0");
        settings->Set("SmoothScaling", "yes");
        settings->Set("Joystick", "3");
        settings->Set("JoystickCursorKeys", "1");
        settings->Set("PCSymbolsOnShiftedDigits", "1");
        MainWindow window;
        StartMachine(*platform, window);
        QCOMPARE(window.Display().size(), QSize(512, 384));
        QCOMPARE(window.centralWidget()->size(), QSize(536, 412 + 25));
        QCOMPARE(interruptDelay, 40);
        QVERIFY(window.Display().SmoothScaling());
        QCOMPARE(joystick.type, int32_t(joystickSinclair2));
        QVERIFY(cursorKeysDriveJoystick);
        QVERIFY(keyboard.pcSymbolsOnShiftedDigits);
        SelectJoystick(joystickNone);
        cursorKeysDriveJoystick = false;
        keyboard.pcSymbolsOnShiftedDigits = false;
        QVERIFY(!soundOpen);
        QCOMPARE(platform->waveOpens, 0);
        window.close();
        QCOMPARE(platform->waveCloses, 0);
        QCOMPARE(platform->timerPeriodDepth, 0);
    }

    // Hand-edited absurd values: the window still gets a picture of one of its sizes, a model
    // with its name, and a speed that lets the program run.
    void AbsurdStoredValuesStillGiveAWorkingWindow() {
        const struct {
            const char *width, *height, *delay, *model, *sound;
            QSize picture;
            int32_t interruptDelay;
        } cases[] = {
            {"100000", "100000", "100000", "7", "loud", {768, 576}, 1000},
            {"-512", "-1", "-20", "-1", "", {256, 192}, 20},
            {"wide", "", "fast", "+3", "0", {512, 384}, 20}, // no size: as a first start
            {"300", "200", "1e9", "2147483648", "false", {256, 192}, 1000},
            {"0", "0", "12.5", "4.5", "-1", {256, 192}, 12},
            {"600", "500", "0", "99999999999999999999", "no", {512, 384}, 0},
            {"100000", "-100000", "20", "0", "0", {256, 192}, 20}, // one size, not 4:1
        };
        for (const auto& c : cases) {
            init();
            settings->Set("DisplayWidth", c.width);
            settings->Set("DisplayHeight", c.height);
            settings->Set("InterruptDelay", c.delay);
            settings->Set("EmulatedModel", c.model);
            settings->Set("SoundEnabled", c.sound);
            MainWindow window;
            StartMachine(*platform, window);
            QCOMPARE(window.Display().size(), c.picture);
            QCOMPARE(window.centralWidget()->size(), c.picture + QSize(24, 28) + QSize(0, 25));
            QCOMPARE(interruptDelay, c.interruptDelay);
            QVERIFY(FactsOf(hardware.model) != nullptr);
            QVERIFY(!window.StatusText().isEmpty());
            window.close();
        }
        // The slowest speed still runs and takes its events: the window closes within frames.
        init();
        settings->Set("InterruptDelay", "100000");
        settings->Set("SoundEnabled", "0");
        MainWindow window;
        QTimer::singleShot(100, &window, [&] { window.FileMenuClick(6); });
        RunMirelt(*platform, window);
        QVERIFY(!window.isVisible());
    }

    // A hand-edited value keeps its leading number even when it holds a comma.
    // A size the user dragged the window to comes back at the next start, kept within the
    // screen; a Display Options size chosen after it replaces it.
    void ADraggedSizeIsKeptForTheNextStart() {
        auto scene = [](MainWindow& window) {
            return window.centralWidget()->size() - QSize(0, 25);
        };
        settings->Set("DisplayWidth", "512");
        settings->Set("DisplayHeight", "384");
        settings->Set("SoundEnabled", "0");
        {
            MainWindow window;
            StartMachine(*platform, window);
            QTest::qWait(700);
            // Nothing dragged yet, nothing stored.
            QVERIFY(!settings->Keys().contains("WindowWidth"));
            window.resize(window.size() - scene(window) + QSize(700, 500));
            QTRY_COMPARE(settings->Value("WindowWidth"), QString("700"));
            QCOMPARE(settings->Value("WindowHeight"), QString("500"));
            window.close();
        }
        const struct {
            const char *width, *height;
            QSize scene;
        } starts[] = {
            {"700", "500", {700, 500}},
            {"100000", "-5", {800, 110}}, // within the 800 x 800 screen, and the smallest
        };
        for (const auto& start : starts) {
            settings->Set("WindowWidth", start.width);
            settings->Set("WindowHeight", start.height);
            MainWindow window;
            StartMachine(*platform, window);
            QVERIFY(scene(window).width() <= start.scene.width());
            QCOMPARE(scene(window).height(), start.scene.height());
            if (start.scene.width() == 700) QCOMPARE(scene(window).width(), 700);
            window.close();
        }
        MainWindow window;
        StartMachine(*platform, window);
        SetDisplaySize(256, 192);
        QTRY_COMPARE(settings->Value("WindowWidth"), QString("280"));
        QCOMPARE(settings->Value("WindowHeight"), QString("220"));
        window.close();
    }

    void HandEditedValueWithACommaKeepsItsLeadingNumber() {
        QFile file(settings->Folder() + "/Pelk.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Mirelt]\nInterruptDelay=15,5\n");
        file.close();
        QCOMPARE(platform->GetSetting("Pelk", "Mirelt", "InterruptDelay", "20"),
                 std::string("15,5"));
    }

    // The machine's loop is the event loop: closing the window ends it and RunMirelt returns.
    void ClosingTheWindowEndsTheMainLoop() {
        settings->Set("SoundEnabled", "0");
        MainWindow window;
        bool closed = false;
        QTimer::singleShot(200, &window, [&] {
            window.FileMenuClick(6);
            closed = true;
        });
        RunMirelt(*platform, window);
        QVERIFY(closed);
        QVERIFY(!window.isVisible());
        QVERIFY(frameClock.frameCounter > 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
