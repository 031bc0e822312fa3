// Input recordings in the window: Record > Start Recording, Stop Recording asking for the file,
// Insert Bookmark and Roll Back as the menu offers them; the file opened again plays with the
// status strip counting its frames, the keys doing nothing, and Escape or Stop Playback ending
// it.
#include "shell_test_support.h"

#include "automation/input_recordings.h"
#include "machine/keyboard.h"
#include "processor/registers.h"
#include "shell/file_commands.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "support/free_rom.h"

#include <QMenu>
#include <QtTest>

namespace {

// The frames asked for, with the ROM staged beside the program.
class FramePlatform : public RecordedWavePlatform {
  public:
    std::string ProgramFolder() override { return MIRELT_BINARY_DIR "/bin"; }
    void ProcessEvents() override {
        QtPlatform::ProcessEvents();
        if (++framesRun >= framesWanted) machineStopRequested = true;
    }
    int framesRun = 0, framesWanted = 0;
};

} // namespace

class InputRecordingMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<FramePlatform> platform;
    std::unique_ptr<MainWindow> window;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

    QAction* RecordItem(const QString& caption) {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("recordMenu"));
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            if (item->text() == caption) return item;
        return nullptr;
    }
    bool Enabled(const QString& caption) {
        QAction* item = RecordItem(caption);
        return item && item->isEnabled();
    }
    void Choose(const QString& caption) {
        QAction* item = RecordItem(caption);
        QVERIFY2(item && item->isEnabled(), qPrintable(caption));
        item->trigger();
    }
    void RunFrames(int frames) {
        platform->framesRun = 0;
        platform->framesWanted = frames;
        machineStopRequested = false;
        RunMachine();
        machineStopRequested = false;
    }
    void Key(QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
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
        SelectModel(Model(0));
    }
    void cleanup() {
        StopInputPlayback();
        DiscardInputRecording();
        window.reset();
        currentPlatform = nullptr;
        platform.reset();
    }

    void RecordsWhatTheMenuAsksAndPlaysItBack() {
        Write(PathOf("start.sna"), Sna48(0, 0x9000, 2));
        OpenNamedFile(PathOf("start.sna"));
        QVERIFY(!Enabled("Stop Recordin&g..."));
        QVERIFY(!Enabled("Stop &Playback"));
        Choose("Start &Recording");
        QVERIFY(!Enabled("Start &Recording"));
        QVERIFY(Enabled("Insert &Bookmark"));
        RunFrames(30);
        Choose("Insert &Bookmark");
        RunFrames(20);
        Choose("Roll &Back"); // the 20 frames since the bookmark are dropped
        RunFrames(10);
        // Cancelled, the recording goes on.
        Choose("Stop Recordin&g...");
        QVERIFY(InputRecordingRunning());
        prompts->answers = {PathOf("run.rzx")};
        Choose("Stop Recordin&g...");
        QVERIFY(!InputRecordingRunning());
        QCOMPARE(prompts->requests.back().defaultSuffix, QString("rzx"));
        QCOMPARE(ReadAll(PathOf("run.rzx")).left(4), QByteArray("RZX!"));
        QCOMPARE(prompts->messages.size(), size_t(0));

        OpenNamedFile(PathOf("run.rzx"));
        QVERIFY(InputPlaybackRunning());
        // 30 frames before the bookmark and 10 after the rollback; the test's frame count
        // also counted the event processing of the snapshot taken at the start.
        QVERIFY2(window->StatusText().contains("Playback: frame 1 of 39"),
                 qPrintable(window->StatusText()));
        Key(QEvent::KeyPress, Qt::Key_A);
        KeyboardFrameEnd();
        QCOMPARE(keyboard.rows[1], uint8_t(0xFF)); // the keys do nothing while it plays
        Key(QEvent::KeyRelease, Qt::Key_A);
        RunFrames(36); // the bookmark's snapshot loads on the way, and counts as one more
        QVERIFY(InputPlaybackRunning());
        RunFrames(5);
        QVERIFY(!InputPlaybackRunning()); // over, the machine runs on live
        QVERIFY(!window->StatusText().contains("Playback"));
        QVERIFY(prompts->messages.empty());

        OpenNamedFile(PathOf("run.rzx"));
        RunFrames(5);
        QVERIFY(Enabled("Stop &Playback"));
        Key(QEvent::KeyPress, Qt::Key_Escape);
        QVERIFY(!InputPlaybackRunning());
        OpenNamedFile(PathOf("run.rzx"));
        Choose("Stop &Playback");
        QVERIFY(!InputPlaybackRunning());
    }

    void AMalformedFileChangesNothing() {
        Write(PathOf("start.sna"), Sna48(0x1234, 0x9000, 2));
        OpenNamedFile(PathOf("start.sna"));
        Write(PathOf("bad.rzx"), QByteArray("RZX!\x00\x0D\x00\x00\x00\x00\x30\xFF", 12));
        OpenNamedFile(PathOf("bad.rzx"));
        QVERIFY(!InputPlaybackRunning());
        QCOMPARE(cpu.hl, uint16_t(0x1234));
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY2(prompts->messages[0].text.contains("bad.rzx"),
                 qPrintable(prompts->messages[0].text));
    }
};

QTEST_MAIN(InputRecordingMenuTest)
#include "input_recording_menu_test.moc"
