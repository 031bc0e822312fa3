#pragma once
// The Record menu's input recordings (RZX): Start Recording from the machine as it is, Stop
// Recording asking for the file, Insert Bookmark and Roll Back, and Stop Playback for a
// recording being played; the status strip names the frame being played.
#include "shell/record_menu.h"

class QKeyEvent;
class QMainWindow;

// The recording kind, started and stopped by the menu like the others.
class InputRecording : public Recording {
  public:
    QString MenuCaption() const override { return QStringLiteral("Start &Recording"); }
    QString StatusName() const override { return QStringLiteral("RZX"); }
    bool Running() const override;
    void Start(QWidget* parent) override;
    // Asks for the file name; cancelled, the recording goes on.
    void Stop(QWidget* parent) override;
};

// Adds the section to the window's Record menu.
void AddInputRecordingItems(QMainWindow* window, RecordMenu* menu);

// While a recording plays, the PC's keys do nothing, and Escape stops it: true when the key
// event was taken so.
bool InputPlaybackTakesKey(const QKeyEvent& key);
