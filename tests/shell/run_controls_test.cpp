// The Options menu's run controls: pause, fast forward, volume and mute, and their keys.
#include "shell_test_support.h"

#include "machine/keyboard.h"
#include "shell/audio_output.h"
#include "shell/main_window.h"
#include "shell/run_controls.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/ports.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {
QMenu* OptionsMenu(MainWindow& window) {
    return window.menuBar()->actions()[1]->menu();
}

QAction* Item(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

void SendKey(QWidget* to, QEvent::Type type, int key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(to, &event);
}
} // namespace

class RunControlsTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    ScriptedPrompts prompts;
    RecordedWavePlatform platform;

  private slots:
    void init() {
        currentPlatform = &platform;
        machinePaused = false;
        unpacedRequests = 0;
        soundOpen = true;
    }
    void cleanup() { soundOpen = false; }

    // Pause, on its item or either key: the machine stands still with "Paused" in the status
    // strip, the sound restarts (fading out), and unpausing puts the status back.
    void PauseStopsTheMachineAndSaysSo() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        window.SetStatusText(QStringLiteral("ZX Spectrum 48K"));
        const QStringList items = [&] {
            QStringList texts;
            for (QAction* item : OptionsMenu(window)->actions())
                texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
            return texts;
        }();
        QVERIFY(items.indexOf("&Pause") > items.indexOf("-", 2));
        for (int key : {int(Qt::Key_Pause), int(Qt::Key_F9)}) {
            QVERIFY(Item(window, "pause")->shortcuts().contains(QKeySequence(key)));
            const int resets = platform.waveResets;
            Item(window, "pause")->trigger();
            QVERIFY(machinePaused);
            QCOMPARE(window.StatusText(), QString("Paused"));
            QCOMPARE(platform.waveResets, resets + 1);
            Item(window, "pause")->trigger();
            QVERIFY(!machinePaused);
            QCOMPARE(window.StatusText(), QString("ZX Spectrum 48K"));
        }
        // A status the machine set meanwhile stays.
        window.Controls().SetPaused(true);
        window.SetStatusText(QStringLiteral("ZX Spectrum 128"));
        window.Controls().SetPaused(false);
        QCOMPARE(window.StatusText(), QString("ZX Spectrum 128"));
    }

    // F12 runs at Fastest while held, never reaching the Spectrum; its autorepeat changes
    // nothing; the menu toggle holds it on; the keyboard leaving the window lets go.
    void FastForwardWhileF12IsHeldOrTheToggleIsOn() {
        MainWindow window;
        window.show();
        ReleaseAllKeys();
        const std::array<uint8_t, 8> noKeys = keyboard.rows;
        SendKey(&window, QEvent::KeyPress, Qt::Key_F12);
        QCOMPARE(unpacedRequests, uint32_t(unpacedByFastForwardKey));
        SendKey(&window, QEvent::KeyRelease, Qt::Key_F12, true);
        SendKey(&window, QEvent::KeyPress, Qt::Key_F12, true);
        QCOMPARE(unpacedRequests, uint32_t(unpacedByFastForwardKey));
        SendKey(&window, QEvent::KeyRelease, Qt::Key_F12);
        QCOMPARE(unpacedRequests, 0u);
        QCOMPARE(keyboard.rows, noKeys);

        unpacedRequests = unpacedByTapeLoading;
        Item(window, "fastForward")->trigger();
        QCOMPARE(unpacedRequests, uint32_t(unpacedByTapeLoading | unpacedByFastForwardKey));
        SendKey(&window, QEvent::KeyPress, Qt::Key_F12);
        SendKey(&window, QEvent::KeyRelease, Qt::Key_F12);
        QCOMPARE(unpacedRequests, uint32_t(unpacedByTapeLoading | unpacedByFastForwardKey));
        Item(window, "fastForward")->trigger();
        QCOMPARE(unpacedRequests, uint32_t(unpacedByTapeLoading));

        unpacedRequests = 0;
        SendKey(&window, QEvent::KeyPress, Qt::Key_F12);
        window.Controls().LetGoOfKeys();
        QCOMPARE(unpacedRequests, 0u);
    }

    // The volume and mute are stored, read back at start (a stored value between the steps
    // plays as stored), and set what the output plays at.
    void VolumeAndMuteAreStoredAndApplied() {
        settings.Set("Volume", "55");
        settings.Set("Muted", "yes");
        {
            MainWindow window;
            window.Controls().ReadSettings();
            QCOMPARE(outputVolume.volume, 55);
            QVERIFY(outputVolume.muted);
            QVERIFY(Item(window, "mute")->isChecked());
            QVERIFY(Item(window, "mute")->shortcuts().contains(QKeySequence(Qt::Key_F8)));
            Item(window, "mute")->trigger();
            QVERIFY(!outputVolume.muted);
            QCOMPARE(settings.Value("Muted"), QString("0"));
            QMenu* volume = window.findChild<QMenu*>("volume");
            for (QAction* item : volume->actions())
                if (item->text() == "&20%") item->trigger();
            QCOMPARE(outputVolume.volume, 20);
            QCOMPARE(settings.Value("Volume"), QString("20"));
        }
        settings.Set("Volume", "250");
        MainWindow window;
        window.Controls().ReadSettings();
        QCOMPARE(outputVolume.volume, 100);
        QVERIFY(!outputVolume.muted);
    }
};

QTEST_MAIN(RunControlsTest)
#include "run_controls_test.moc"
