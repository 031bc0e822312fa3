// The Options menu's control of time: Rewind and its key, Frame Advance, Run-Ahead, and the
// settings they keep.
#include "shell_test_support.h"

#include "machine/keyboard.h"
#include "spectrum/frame.h"
#include "shell/main_window.h"
#include "shell/run_controls.h"
#include "shell/status_strip.h"
#include "shell/time_controls.h"
#include "spectrum/time_control.h"

#include <QLabel>
#include <QMenu>
#include <QtTest>

namespace {
QAction* Item(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Marks the checked entry with a star, so one string comparison covers both the captions and the
// choice.
QStringList RunAheadCaptions(MainWindow& window) {
    QStringList captions;
    for (QAction* item : window.findChild<QMenu*>("runAhead")->actions())
        captions << item->text() + (item->isChecked() ? "*" : "");
    return captions;
}

// sendEvent delivers before it returns, so the event can live on the stack and its effects can be
// checked on the next line.
void SendKey(QWidget* to, QEvent::Type type, int key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(to, &event);
}

// A missing label and a hidden one both give an empty string. A label counts as visible only when
// its window is shown too, so tests that expect text must call show() first.
QString Shown(MainWindow& window, const char* part) {
    const auto* label = window.Strip().findChild<QLabel*>(QString::fromLatin1(part));
    return label && label->isVisible() ? label->text() : QString();
}
} // namespace

// Follows the time settings from stored text through ReadSettings into the global timeControl and
// the menu's check marks, and back again when an item is triggered. Keys are sent to the window as
// events, and their effect is read from timeControl, the status strip and the keyboard rows. No
// frames are run here, so requests such as framesToAdvance stay as they were set.
class TimeControlsTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    ScriptedPrompts prompts;
    RecordedWavePlatform platform;

  private slots:
    // The pause flag and timeControl are globals that a test leaves changed, so each test starts
    // from a running machine and default time control.
    void init() {
        currentPlatform = &platform;
        machinePaused = false;
        timeControl = TimeControl{};
    }

    // Rewind is on and run-ahead off by default; what is stored is read into range.
    void SettingsAreReadIntoRangeAndStored() {
        // Numbers out of range go to the nearer end, so "9" gives 4 frames and "-2" gives Off,
        // while "fast" is no number and also gives Off. For rewind, "0" and "off" switch it off
        // and "yes" leaves it on.
        const struct {
            const char* rewind;
            const char* runAhead;
            bool rewindOn;
            const char* checked;
        } cases[] = {
            {"", "", true, "&Off*"},           {"0", "3", false, "&3 Frames*"},
            {"off", "9", false, "&4 Frames*"}, {"yes", "-2", true, "&Off*"},
            {"1", "fast", true, "&Off*"},
        };
        for (const auto& c : cases) {
            settings.Set("Rewind", c.rewind);
            settings.Set("RunAhead", c.runAhead);
            // A new window for each row, so no check mark is carried over from the row before.
            MainWindow window;
            window.TimeItems().ReadSettings();
            QCOMPARE(timeControl.rewindOn, c.rewindOn);
            QCOMPARE(Item(window, "rewind")->isChecked(), c.rewindOn);
            QVERIFY(RunAheadCaptions(window).contains(c.checked));
        }
        settings.Set("Rewind", "");
        settings.Set("RunAhead", "");
        MainWindow window;
        window.TimeItems().ReadSettings();
        QCOMPARE(Item(window, "rewind")->text(), QString("&Rewind\tF4 held"));
        // The whole list is compared, so a second checked entry or an extra caption would fail
        // here, which the contains() above would let through.
        QCOMPARE(RunAheadCaptions(window).join(","),
                 QString("&Off*,&1 Frame,&2 Frames,&3 Frames,&4 Frames"));
        // Rewind is on at this point, so one trigger turns it off, and both the stored text and
        // the live flag must follow.
        Item(window, "rewind")->trigger();
        QCOMPARE(settings.Value("Rewind"), QString("0"));
        QVERIFY(!timeControl.rewindOn);
        for (QAction* item : window.findChild<QMenu*>("runAhead")->actions())
            if (item->text() == "&2 Frames") item->trigger();
        QCOMPARE(timeControl.runAheadFrames, 2);
        QCOMPARE(settings.Value("RunAhead"), QString("2"));
    }

    // F4 held runs the machine backwards, never reaching the Spectrum, with "Rewinding" where
    // the speed shows; its autorepeat changes nothing; the keyboard leaving lets go.
    void TheRewindKeyIsHeldAndLetGo() {
        settings.Set("Rewind", "1");
        MainWindow window;
        window.TimeItems().ReadSettings();
        window.show();
        ReleaseAllKeys();
        // A copy of the rows with no key down; comparing against it later shows that F4 pressed
        // nothing on the Spectrum's keyboard.
        const std::array<uint8_t, 8> noKeys = keyboard.rows;
        SendKey(&window, QEvent::KeyPress, Qt::Key_F4);
        QVERIFY(timeControl.rewindHeld);
        QCOMPARE(Shown(window, "speedMark"), QString("Rewinding"));
        // Autorepeat can arrive as a release and a press, both flagged as repeats. Neither may end
        // the hold; only the unflagged release further down does.
        SendKey(&window, QEvent::KeyRelease, Qt::Key_F4, true);
        SendKey(&window, QEvent::KeyPress, Qt::Key_F4, true);
        QVERIFY(timeControl.rewindHeld);
        SendKey(&window, QEvent::KeyRelease, Qt::Key_F4);
        QVERIFY(!timeControl.rewindHeld);
        QCOMPARE(Shown(window, "speedMark"), QString());
        QCOMPARE(keyboard.rows, noKeys);

        SendKey(&window, QEvent::KeyPress, Qt::Key_F4);
        // No release event follows this press, as when the focus goes elsewhere; without this call
        // the machine would stay in rewind.
        window.TimeItems().LetGoOfKeys();
        QVERIFY(!timeControl.rewindHeld);

        // Switched off, the key only says so.
        Item(window, "rewind")->trigger();
        SendKey(&window, QEvent::KeyPress, Qt::Key_F4);
        QVERIFY(!timeControl.rewindHeld);
        QCOMPARE(Shown(window, "statusNotice"), QString("Rewind is off (Options > Rewind)"));
        // Even with rewind off, F4 is not passed on as a Spectrum key.
        QCOMPARE(keyboard.rows, noKeys);
    }

    // F10 pauses a running machine; while paused each press asks for one frame more.
    void FrameAdvancePausesThenStepsAFrameAPress() {
        MainWindow window;
        QVERIFY(Item(window, "frameAdvance")->shortcuts().contains(QKeySequence(Qt::Key_F10)));
        // A Qt shortcut works only while its action belongs to a widget, so the action must be on
        // the window as well as carry F10.
        QVERIFY(window.actions().contains(Item(window, "frameAdvance")));
        // The first trigger finds the machine running and only pauses it, so the count stays 0.
        // The next two find it paused and add one each, giving 2.
        Item(window, "frameAdvance")->trigger();
        QVERIFY(machinePaused);
        QCOMPARE(timeControl.framesToAdvance, 0);
        Item(window, "frameAdvance")->trigger();
        Item(window, "frameAdvance")->trigger();
        QCOMPARE(timeControl.framesToAdvance, 2);
        QVERIFY(machinePaused);
    }
};

// Supplies main() with the application object that must exist before any widget is made.
QTEST_MAIN(TimeControlsTest)
#include "time_controls_test.moc"
