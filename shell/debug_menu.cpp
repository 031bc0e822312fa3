/*
 * Connects the main window's menus to the machine debugger and manages the life of the debugger's
 * window. Menu items and the stop listener both lead to ShowDebugger, which makes the window on
 * demand and tells the machine debugger that it is open. Traces start from the menu or through
 * StartWith, and failures are reported in message boxes. An event filter on both windows watches
 * for closing: the main window's ends a running trace, the debugger's releases a stopped machine.
 */
#include "shell/debug_menu.h"

#include "shell/debugger_window.h"
#include "shell/main_window.h"
#include "shell/run_controls.h"
#include "shell/user_prompts.h"
#include "spectrum/machine_debugger.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <string>

DebugMenu::DebugMenu(QMainWindow* window, QMenu* fileMenu) : QObject(window), window(window) {
    QAction* labels = new QAction(QStringLiteral("Load &Labels..."), fileMenu);
    labels->setObjectName(QStringLiteral("loadLabels"));
    // With nullptr as the action to insert before, Qt appends the item at the menu's end.
    fileMenu->insertAction(nullptr, labels);
    connect(labels, &QAction::triggered, this, &DebugMenu::ChooseLabelFile);

    menu = window->menuBar()->addMenu(QStringLiteral("&Debug"));
    menu->setObjectName(QStringLiteral("debugMenu"));
    QAction* open =
        menu->addAction(QStringLiteral("&Debugger..."), this, [this] { ShowDebugger(); });
    open->setObjectName(QStringLiteral("openDebugger"));
    QAction* breakItem = menu->addAction(QStringLiteral("&Break"), this, [this] {
        // The debugger holds the machine from here; paused it would never come to a stop.
        if (auto* main = qobject_cast<MainWindow*>(this->window)) main->Controls().SetPaused(false);
        machineDebugger.Break();
        ShowDebugger();
    });
    breakItem->setObjectName(QStringLiteral("breakIn"));
    breakItem->setShortcut(QKeySequence(Qt::Key_F5));
    // Also while the menu bar is hidden (full screen).
    window->addAction(breakItem);
    menu->addSeparator();
    traceItem = menu->addAction(QStringLiteral("&Trace to File..."));
    traceItem->setObjectName(QStringLiteral("traceToFile"));
    traceItem->setCheckable(true);
    // Qt has already flipped the check mark when this runs, so the decision rests on whether a
    // trace is really running.
    connect(traceItem, &QAction::triggered, this, [this] {
        if (machineDebugger.Tracing())
            StopTrace();
        else
            ChooseTraceFile();
    });
    // The mark is set afresh whenever the menu opens. This corrects it after a cancelled file
    // choice, a failed start, or a trace begun from the command line.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { traceItem->setChecked(machineDebugger.Tracing()); });

    // A breakpoint that stops the machine brings the window up.
    machineDebugger.SetStopListener([this] {
        // The window may already have been open with the state from before the stop, so it is
        // refreshed as well as raised.
        if (DebuggerWindow* shown = ShowDebugger()) shown->Refresh();
    });
    // Needed for eventFilter to see the main window close and end the trace.
    window->installEventFilter(this);
}

DebugMenu::~DebugMenu() {
    // The listener captures this object, so it must be gone before the object is, or a later stop
    // would call into a destroyed menu.
    machineDebugger.SetStopListener({});
}

DebuggerWindow* DebugMenu::ShowDebugger() {
    // The window deletes itself on closing and the QPointer then becomes null, so the next call
    // builds a new one.
    if (!debuggerWindow) {
        debuggerWindow = new DebuggerWindow(machineDebugger, window);
        // It has the main window as parent; this flag makes it a window of its own rather than a
        // child drawn inside it.
        debuggerWindow->setWindowFlag(Qt::Window);
        debuggerWindow->setAttribute(Qt::WA_DeleteOnClose);
        debuggerWindow->installEventFilter(this);
    }
    // Set on every call, and undone in eventFilter when the window closes.
    machineDebugger.SetWindowOpen(true);
    debuggerWindow->show();
    debuggerWindow->raise();
    debuggerWindow->activateWindow();
    return debuggerWindow;
}

DebuggerWindow* DebugMenu::Window() const {
    return debuggerWindow;
}

void DebugMenu::StartWith(const QString& labels, const QString& trace) {
    std::string message;
    // Labels that cannot be loaded bring up a message but do not keep the trace below from
    // starting.
    if (!labels.isEmpty() &&
        !LoadSessionLabels(machineDebugger.Session(), labels.toStdString(), message))
        CurrentPrompts().ShowMessage(window, QString::fromStdString(message),
                                     MessageIcon::Exclamation);
    if (!trace.isEmpty()) StartTrace(trace);
}

void DebugMenu::ChooseLabelFile() {
    // The debugger window's own action does the work, so choosing labels from the File menu also
    // opens that window. The name must match the one the action is registered under there.
    ShowDebugger()->Action("loadLabels")->trigger();
}

void DebugMenu::ChooseTraceFile() {
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Trace to File");
    request.defaultSuffix = QStringLiteral("trace");
    request.filters = {QStringLiteral("Trace files (*.trace *.txt)"),
                       QStringLiteral("All files (*)")};
    const QString path = CurrentPrompts().ChooseFile(window, request);
    // An empty path means that the choice was cancelled.
    if (!path.isEmpty()) StartTrace(path);
}

bool DebugMenu::StartTrace(const QString& path) {
    std::string reason;
    if (machineDebugger.StartTrace(path.toStdString(), reason)) return true;
    CurrentPrompts().ShowMessage(window,
                                 QStringLiteral("The trace file \"%1\" cannot be made: %2.")
                                     .arg(path, QString::fromStdString(reason)),
                                 MessageIcon::Exclamation);
    return false;
}

void DebugMenu::StopTrace() {
    // Fetched before the trace ends, so that the message can name the file whatever stopping does
    // to the stored path.
    const QString path = QString::fromStdString(machineDebugger.TracePath());
    std::string reason;
    if (machineDebugger.StopTrace(reason)) return;
    CurrentPrompts().ShowMessage(window,
                                 QStringLiteral("The trace file \"%1\" could not be written: %2.")
                                     .arg(path, QString::fromStdString(reason)),
                                 MessageIcon::Exclamation);
}

bool DebugMenu::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the window does, so the trace is ended ahead of the
    // window's own handling of the close.
    if (watched == window && event->type() == QEvent::Close && machineDebugger.Tracing())
        StopTrace();
    if (watched == debuggerWindow && event->type() == QEvent::Close) {
        // A machine left stopped with nothing to show it would seem hung.
        if (machineDebugger.Stopped()) machineDebugger.Continue();
        machineDebugger.SetWindowOpen(false);
    }
    // False passes the event on to the window; this filter only watches and does not hold up a
    // close.
    return false;
}
