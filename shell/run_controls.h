#pragma once
// How the machine runs, from the Options menu and a few keys no Spectrum key mapping uses:
// Pause (Pause or F9), Fast Forward (a toggle, and F12 runs at Fastest while held), Pause in
// Background, the volume and Mute (F8).
#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;

class RunControls : public QObject {
    Q_OBJECT
  public:
    // Adds the items to the end of `options`, after a separator.
    RunControls(MainWindow* window, QMenu* options);

    // The stored Pause in Background, volume and mute.
    void ReadSettings();
    void SetPaused(bool paused);
    bool Paused() const;

    // The window's key events before the Spectrum gets them: true for a key that is not the
    // Spectrum's (F12, run at Fastest while held).
    bool TakesKey(const QKeyEvent& key);
    // The keyboard went elsewhere: a held F12 will never be seen coming up.
    void LetGoOfKeys();
    // The status strip's speed mark: fast forward while it runs, else the speed set unless it
    // is real speed.
    void ShowSpeed();

  private:
    void AddPauseItems(QMenu* options);
    void AddSpeedItems(QMenu* options);
    void AddVolumeItems(QMenu* options);
    void ShowFastForward();
    void ApplyVolume();
    void FollowApplicationState(Qt::ApplicationState state);

    MainWindow* window;
    QAction* pauseItem;
    QAction* pauseInBackgroundItem;
    QAction* fastForwardItem;
    QAction* muteItem;
    QActionGroup* volumeItems;
    bool fastForwardHeld = false;
    bool pausedInBackground = false; // the pause came from leaving the window, not the user
    QString statusBeforePause;
};
