#pragma once
// The Tape menu (Play, Stop, Rewind, Eject, the tape browser and the tape settings) and the
// File menu's Save Tape As, the tape settings read at start-up, and the question asked before
// blocks a program saved onto the tape are lost.
#include <QString>

class QMainWindow;
class QMenu;
class QWidget;

// Reads TapeInstantLoading, TapeFastLoading, TapeAutoLoad and TapeLoadingNoise (all on by
// default).
void ReadTapeSettings();
// Adds "Tape" at the end of the window's menu bar (call it between Options and Help), and
// Save Tape As to the end of the File menu after a separator.
void AddTapeMenu(QMainWindow* window, QMenu* fileMenu);
// File > Open of a .tap, .tzx, .pzx or .wav: once the file has been read, inserts the tape (if the tape in
// the deck may go) and, with auto-load on, loads it.
bool OpenTapeChosen(const QString& path);
// True when the file was written.
bool SaveTapeAs(QWidget* parent);
// Whether the tape in the deck may go (when says what takes it: "the tape is ejected"): true
// unless it holds blocks a program saved that are in no file, and the user, asked, neither
// saved them nor chose to discard them.
bool MayLetTapeGo(QWidget* parent, const QString& when);
// Tape > Eject, asking first when saved blocks would be lost.
void EjectTapeAsked(QWidget* parent);
