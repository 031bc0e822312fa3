// The Debug menu on the main window: Break brings the debugger up over a stopped machine (a
// paused one runs on to the stop) and closing it lets the machine go on; Trace to File starts and
// ends the trace, a file that cannot be made is reported and nothing starts; the command line's
// labels and trace, and a label file that cannot be read.
#include "shell/debug_menu.h"
#include "shell/debugger_window.h"
#include "shell/run_controls.h"
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine_debugger.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

class DebugMenuTest : public QObject {
    Q_OBJECT

  private slots:
    // Without ROM images in the test's folder: that message is not what is looked at here.
    void init() {
        BuildTestWindow(settings, prompts, platform, window);
        prompts->messages.clear();
    }
    void cleanup() {
        window.reset();
        std::string ignored;
        machineDebugger.StopTrace(ignored);
        machineDebugger.Session() = DebugSession();
        machineDebugger.SetWindowOpen(false);
        machineDebugger.Reset();
    }

    void BreakShowsTheStoppedMachineAndClosingGoesOn() {
        DebugMenu* menu = window->findChild<DebugMenu*>();
        QVERIFY(menu);
        QAction* breakIn = window->findChild<QAction*>(QStringLiteral("breakIn"));
        QCOMPARE(breakIn->shortcut(), QKeySequence(Qt::Key_F5));
        StartFrame();
        window->Controls().SetPaused(true);
        breakIn->trigger();
        QVERIFY2(!window->Controls().Paused(), "a paused machine would never come to the stop");
        QVERIFY(menu->Window() && menu->Window()->isVisible());
        QVERIFY(!RunDebuggedFrame());
        QVERIFY(machineDebugger.Stopped());
        QCOMPARE(menu->Window()->StatusText(), QStringLiteral("Stopped: Break"));

        menu->Window()->close();
        QVERIFY(!machineDebugger.Stopped());
        QVERIFY2(!machineDebugger.Engaged(), "the machine's own loop runs again");
    }

    void TraceToFileStartsAndEnds() {
        QAction* item = window->findChild<QAction*>(QStringLiteral("traceToFile"));
        const QString path = settings->Folder() + QStringLiteral("/run.trace");
        prompts->answers = {path};
        item->trigger();
        QVERIFY(machineDebugger.Tracing());
        QVERIFY(RunDebuggedFrame());
        item->trigger();
        QVERIFY(!machineDebugger.Tracing());
        QVERIFY(ReadAll(path).count('\n') > 1000);

        prompts->answers = {settings->Folder() + QStringLiteral("/no such folder/run.trace")};
        item->trigger();
        QVERIFY(!machineDebugger.Tracing());
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.startsWith(QStringLiteral("The trace file \"")));
        QCOMPARE(prompts->messages[0].icon, MessageIcon::Exclamation);
    }

    void CommandLineLabelsAndTrace() {
        const QString labels = settings->Folder() + QStringLiteral("/program.sym");
        Write(labels, "main EQU 08000H\nscore: EQU 0x5C00\n");
        const QString trace = settings->Folder() + QStringLiteral("/run.trace");
        window->findChild<DebugMenu*>()->StartWith(labels, trace);
        QCOMPARE(machineDebugger.Session().labels.Size(), size_t(2));
        QVERIFY(machineDebugger.Tracing());
        QVERIFY(prompts->messages.empty());
        // The trace ends with the window, and its file is there.
        window->close();
        QVERIFY(!machineDebugger.Tracing());
        QVERIFY(QFile::exists(trace));

        init();
        window->findChild<DebugMenu*>()->StartWith(settings->Folder() + "/missing.sym", {});
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.startsWith(QStringLiteral("The label file \"")));
        QCOMPARE(machineDebugger.Session().labels.Size(), size_t(2)); // kept as they were
    }

  private:
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordedWavePlatform> platform;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(DebugMenuTest)
#include "debug_menu_test.moc"
