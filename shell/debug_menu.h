#pragma once
// The Debug menu: the debugger's window, Break (F5, a key the Spectrum has no use for), and the
// trace of every instruction to a file; File > Load Labels for the debugger's symbols. The
// window opens by itself when the machine stops at a breakpoint, and closing it lets a stopped
// machine go on.
#include <QObject>
#include <QPointer>
#include <QString>

class DebuggerWindow;
class QAction;
class QMainWindow;
class QMenu;

class DebugMenu : public QObject {
    Q_OBJECT
  public:
    // Adds "&Debug" at the end of the window's menu bar (call it before Help) and Load Labels
    // to the File menu.
    DebugMenu(QMainWindow* window, QMenu* fileMenu);
    ~DebugMenu() override;

    // The debugger's window, shown and raised.
    DebuggerWindow* ShowDebugger();
    // The window if it has been opened, or nullptr.
    DebuggerWindow* Window() const;
    // The command line's label file and trace file (either may be empty), before the machine
    // starts; what cannot be read or made is reported, and the program goes on without it.
    void StartWith(const QString& labels, const QString& trace);
    // Starts the trace into the file; false with a message to the user when it cannot be made.
    bool StartTrace(const QString& path);
    // Ends the trace and puts its file in place, with a message when that failed.
    void StopTrace();

  protected:
    // The window's closing ends the trace; the debugger's window going away lets the machine
    // run its own loop again.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ChooseLabelFile();
    void ChooseTraceFile();

    QMainWindow* window;
    QMenu* menu;
    QAction* traceItem;
    QPointer<DebuggerWindow> debuggerWindow;
};
