/*
 * Puts the debugger's panels into one window and drives them all from a single DebugTarget. A
 * command runs on the target and is followed by Refresh, which a timer also calls while the window
 * is shown. Refresh compares the target's stop count and stopped state with those last shown, to
 * choose between a full update, a periodic one while running, and none. Edits made in a panel go
 * to RefreshAll instead, which updates every view without counting as a new stop.
 */
#include "shell/debugger_window.h"

#include "debugger/debug_target.h"
#include "shell/debugger_breakpoints.h"
#include "shell/debugger_disassembly.h"
#include "shell/debugger_machine.h"
#include "shell/debugger_memory.h"
#include "shell/debugger_registers.h"
#include "shell/debugger_stack.h"
#include "shell/debugger_watches.h"
#include "shell/user_prompts.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <chrono>

namespace {
// A steady clock, so changing the system time can neither hold up nor hurry the refreshes.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Serves both as the timer's interval and as the least time between two redraws while running.
constexpr int64_t runningRefreshMs = 20;
} // namespace

DebuggerWindow::DebuggerWindow(DebugTarget& target, QWidget* parent)
    : QMainWindow(parent), target(target) {
    setWindowTitle(QStringLiteral("Mirelt Debugger"));
    setObjectName(QStringLiteral("debuggerWindow"));

    QToolBar* tools = addToolBar(QStringLiteral("Debug"));
    tools->setObjectName(QStringLiteral("debugTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setMovable(false);
    // Break and Continue share F5. ShowState keeps exactly one of them enabled, and a disabled
    // action does not answer its shortcut, so the key is never ambiguous.
    tools->addAction(AddCommand(QStringLiteral("Break"), "break", Qt::Key_F5, &DebugTarget::Break));
    tools->addAction(
        AddCommand(QStringLiteral("Continue"), "continue", Qt::Key_F5, &DebugTarget::Continue));
    tools->addSeparator();
    tools->addAction(
        AddCommand(QStringLiteral("Step Into"), "stepInto", Qt::Key_F11, &DebugTarget::StepInto));
    tools->addAction(
        AddCommand(QStringLiteral("Step Over"), "stepOver", Qt::Key_F10, &DebugTarget::StepOver));
    tools->addAction(AddCommand(QStringLiteral("Step Out"), "stepOut", Qt::SHIFT | Qt::Key_F11,
                                &DebugTarget::StepOut));
    QAction* runToCursor =
        AddCommand(QStringLiteral("Run to Cursor"), "runToCursor", Qt::CTRL | Qt::Key_F10, nullptr);
    // Connected by hand because RunTo needs an address, which AddCommand's member pointers cannot
    // pass. Without a cursor address the command does nothing.
    connect(runToCursor, &QAction::triggered, this, [this] {
        if (const std::optional<uint16_t> cursor = disassembly->Cursor()) {
            this->target.RunTo(*cursor);
            Refresh();
        }
    });
    tools->addAction(runToCursor);
    tools->addAction(
        AddCommand(QStringLiteral("Step Frame"), "stepFrame", Qt::Key_F6, &DebugTarget::StepFrame));
    tools->addSeparator();
    tools->addAction(
        AddCommand(QStringLiteral("Step Back"), "stepBack", Qt::Key_F7, &DebugTarget::StepBack));
    tools->addAction(AddCommand(QStringLiteral("Back a Frame"), "stepBackFrame",
                                Qt::SHIFT | Qt::Key_F7, &DebugTarget::StepBackFrame));
    tools->addSeparator();
    QAction* loadLabels = AddCommand(QStringLiteral("Load Labels..."), "loadLabels", {}, nullptr);
    connect(loadLabels, &QAction::triggered, this, &DebuggerWindow::ChooseLabelFile);
    tools->addAction(loadLabels);

    disassembly = new DisassemblyPanel(target, this);
    registers = new RegistersPanel(target, this);
    stack = new StackPanel(target, this);
    memory = new MemoryPanel(target, this);
    machine = new MachinePanel(target, this);
    breakpoints = new BreakpointsPanel(target, this);
    watches = new WatchesPanel(target, this);
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("debugLog"));
    log->setReadOnly(true);
    // Beyond this many lines the oldest are dropped from the top, so a long run cannot make the
    // log grow without end.
    log->setMaximumBlockCount(int(DebugLog::limit));
    log->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* around = new QTabWidget(this);
    around->addTab(stack, QStringLiteral("Stack"));
    around->addTab(machine, QStringLiteral("Machine"));
    auto* processor = new QSplitter(Qt::Horizontal, this);
    processor->addWidget(disassembly);
    processor->addWidget(registers);
    processor->addWidget(around);
    processor->setSizes({420, 300, 400});
    auto* lists = new QTabWidget(this);
    lists->setObjectName(QStringLiteral("debugLists"));
    lists->addTab(breakpoints, QStringLiteral("Breakpoints"));
    lists->addTab(watches, QStringLiteral("Watches"));
    lists->addTab(log, QStringLiteral("Log"));
    auto* data = new QSplitter(Qt::Horizontal, this);
    data->addWidget(memory);
    data->addWidget(lists);
    data->setSizes({640, 480});
    auto* whole = new QSplitter(Qt::Vertical, this);
    whole->addWidget(processor);
    whole->addWidget(data);
    whole->setSizes({420, 320});
    setCentralWidget(whole);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("debugStatus"));
    statusBar()->addWidget(status, 1);

    // A change in one panel can show in others, a new SP in the stack for instance, so an edit
    // refreshes them all.
    connect(registers, &RegistersPanel::Edited, this, &DebuggerWindow::RefreshAll);
    connect(memory, &MemoryPanel::Edited, this, &DebuggerWindow::RefreshAll);
    connect(disassembly, &DisassemblyPanel::Edited, this, &DebuggerWindow::RefreshAll);
    // Updates just the breakpoint list; changes made in that list take the wider way through
    // RefreshAll.
    connect(disassembly, &DisassemblyPanel::BreakpointsChanged, breakpoints,
            &BreakpointsPanel::Refresh);
    connect(breakpoints, &BreakpointsPanel::Changed, this, &DebuggerWindow::RefreshAll);
    connect(disassembly, &DisassemblyPanel::RunTo, this, [this](uint16_t address) {
        this->target.RunTo(address);
        Refresh();
    });
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(int(runningRefreshMs));
    connect(refreshTimer, &QTimer::timeout, this, &DebuggerWindow::Refresh);
    resize(1120, 780);
    // Must come last: shownStop starts at the highest value, so this first call normally updates
    // everything, and that needs all panels, the actions and the status label to exist.
    Refresh();
}

void DebuggerWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The timer runs only while the window is visible. The call after it catches up at once with a
    // stop that came while hidden, without waiting for a tick.
    refreshTimer->start();
    Refresh();
}

void DebuggerWindow::hideEvent(QHideEvent* event) {
    refreshTimer->stop();
    QMainWindow::hideEvent(event);
}

// Makes an action whose object name is the key by which Action finds it. An empty key sequence
// gives no shortcut or tooltip; a null command leaves the caller to connect triggered.
QAction* DebuggerWindow::AddCommand(const QString& caption, const char* name,
                                    const QKeySequence& key, void (DebugTarget::*command)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setToolTip(caption + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                           QStringLiteral(")"));
    }
    if (command) connect(action, &QAction::triggered, this, [this, command] { Command(command); });
    // Adding it to the window as well ties the shortcut to the window, not just to the tool bar.
    addAction(action);
    return action;
}

// Gives null for an unknown name. ShowState uses the result unchecked, so its names must match
// those given to AddCommand.
QAction* DebuggerWindow::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

QString DebuggerWindow::StatusText() const {
    return status->text();
}

void DebuggerWindow::Command(void (DebugTarget::*command)()) {
    (target.*command)();
    // Shows the outcome at once instead of at the next timer tick.
    Refresh();
}

void DebuggerWindow::Refresh() {
    const bool stopped = target.Stopped();
    const uint64_t stops = target.StopCount();
    // The flag alone is not enough: after a step the machine may be stopped again before the next
    // look, and only the count tells the two stops apart. When just the flag has changed, as on
    // Continue, newStop is false and the register marks are kept.
    if (stops != shownStop || stopped != shownStopped) {
        const bool newStop = stops != shownStop;
        shownStop = stops;
        shownStopped = stopped;
        registers->Refresh(newStop);
        disassembly->Refresh(newStop);
        stack->Refresh();
        memory->Refresh();
        machine->Refresh();
        breakpoints->Refresh();
        watches->Refresh();
        ShowState();
    } else if (!stopped && NowMs() - lastRunningRefresh >= runningRefreshMs) {
        // The time is taken before drawing, so the interval runs from start to start: after a
        // redraw at 1000 ms, a call at 1010 is skipped and one at 1020 draws.
        lastRunningRefresh = NowMs();
        RefreshAll();
    }
    // Log lines are collected on every call, even when no view is redrawn. RefreshAll does not
    // collect them.
    for (const std::string& line : target.Session().log.Take())
        log->appendPlainText(QString::fromStdString(line));
}

void DebuggerWindow::RefreshAll() {
    registers->Refresh(false);
    disassembly->Refresh(false);
    stack->Refresh();
    memory->Refresh();
    machine->Refresh();
    breakpoints->Refresh();
    watches->Refresh();
    ShowState();
}

void DebuggerWindow::ShowState() {
    const bool stopped = target.Stopped();
    Action("break")->setEnabled(!stopped);
    for (const char* name :
         {"continue", "stepInto", "stepOver", "stepOut", "runToCursor", "stepFrame"})
        Action(name)->setEnabled(stopped);
    // Going back needs more than a stopped machine: the target must also have something to go back
    // to.
    for (const char* name : {"stepBack", "stepBackFrame"})
        Action(name)->setEnabled(stopped && target.CanStepBack());
    status->setText(stopped
                        ? QStringLiteral("Stopped: ") + QString::fromStdString(target.StopReason())
                        : QStringLiteral("Running"));
    // The state in the caption too, for the task bar while the window is behind another.
    setWindowTitle(QStringLiteral("Mirelt Debugger - ") + status->text());
}

void DebuggerWindow::ChooseLabelFile() {
    FileDialogRequest request;
    request.title = QStringLiteral("Load Labels");
    request.filters = {QStringLiteral("Label files (*.sym *.lbl *.labels *.txt)"),
                       QStringLiteral("All files (*)")};
    const QString path = CurrentPrompts().ChooseFile(this, request);
    if (!path.isEmpty()) LoadLabels(path);
}

bool DebuggerWindow::LoadLabels(const QString& path) {
    std::string message;
    const bool loaded = LoadSessionLabels(target.Session(), path.toStdString(), message);
    // Success shows for ten seconds in the status bar, covering the status label meanwhile; the
    // caption still gives the state.
    if (loaded)
        statusBar()->showMessage(QString::fromStdString(message), 10000);
    else
        CurrentPrompts().ShowMessage(this, QString::fromStdString(message),
                                     MessageIcon::Exclamation);
    RefreshAll();
    return loaded;
}
