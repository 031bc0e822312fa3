#pragma once
// The debugger's window: the disassembly, registers, stack, memory and machine, breakpoints,
// watches and the log, with the commands that stop, step and go on in its tool bar. The views
// show the machine afresh each time it stops and, while it runs, once a frame (at most fifty
// times a second).
#include <QMainWindow>

#include <cstdint>

class BreakpointsPanel;
class DebugTarget;
class DisassemblyPanel;
class MachinePanel;
class MemoryPanel;
class QLabel;
class QPlainTextEdit;
class QTimer;
class RegistersPanel;
class StackPanel;
class WatchesPanel;

class DebuggerWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit DebuggerWindow(DebugTarget& target, QWidget* parent = nullptr);

    // Brings the views up to date: fully when the machine has stopped again or something
    // changed, otherwise while it runs if the last refresh is 20 ms old.
    void Refresh();
    // Refreshes everything now.
    void RefreshAll();
    // Reads a label file and says how it went (in the status bar, or a message box when
    // nothing could be read).
    bool LoadLabels(const QString& path);

    // The tool bar's commands by name: break, continue, stepInto, stepOver, stepOut,
    // runToCursor, stepFrame, stepBack, stepBackFrame, loadLabels.
    QAction* Action(const char* name) const;
    QString StatusText() const;
    DisassemblyPanel* Disassembly() const { return disassembly; }
    RegistersPanel* Registers() const { return registers; }
    MemoryPanel* Memory() const { return memory; }
    StackPanel* Stack() const { return stack; }
    MachinePanel* Machine() const { return machine; }
    BreakpointsPanel* Breakpoints() const { return breakpoints; }
    WatchesPanel* Watches() const { return watches; }
    QPlainTextEdit* Log() const { return log; }

  protected:
    // While shown, the views follow the machine on a timer, which runs whenever the machine
    // lets events be handled: once a frame while it runs, and at once when it has stopped.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QAction* AddCommand(const QString& caption, const char* name, const QKeySequence& key,
                        void (DebugTarget::*command)());
    void Command(void (DebugTarget::*command)());
    void ChooseLabelFile();
    void ShowState();

    DebugTarget& target;
    DisassemblyPanel* disassembly;
    RegistersPanel* registers;
    MemoryPanel* memory;
    StackPanel* stack;
    MachinePanel* machine;
    BreakpointsPanel* breakpoints;
    WatchesPanel* watches;
    QPlainTextEdit* log;
    QLabel* status;
    QTimer* refreshTimer;
    uint64_t shownStop = ~uint64_t(0);
    bool shownStopped = false;
    int64_t lastRunningRefresh = 0; // ms on a steady clock
};
