#pragma once
// The Options menu's control of time: Rewind (the last minute kept, F4 held runs it
// backwards), Frame Advance (F10: one frame while paused) and Run-Ahead (off or 1 to 4
// frames). The machine's side is spectrum/time_control.h; this only maps items and keys to it.
#include <QObject>

class MainWindow;
class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;

class TimeControls : public QObject {
    Q_OBJECT
  public:
    // Adds the items to the end of `options`, after a separator.
    TimeControls(MainWindow* window, QMenu* options);

    // The stored Rewind and RunAhead, read and shown.
    void ReadSettings();
    // The window's key events before the Spectrum gets them: true for the rewind key.
    bool TakesKey(const QKeyEvent& key);
    // The keyboard went elsewhere: a held rewind key will never be seen coming up.
    void LetGoOfKeys();

  private:
    void HoldRewind(bool held);
    void AdvanceFrame();

    MainWindow* window;
    QAction* rewindItem;
    QActionGroup* runAheadItems;
};
