#pragma once
// The Tape menu (Play, Stop, Rewind, Eject, the tape browser and the tape settings) and the
// File menu's Save Tape As, and the tape settings read at start-up.
#include <QString>

class QMainWindow;
class QMenu;
class QWidget;

// Reads TapeFastLoading, TapeAutoLoad and TapeLoadingNoise (all on by default).
void ReadTapeSettings();
// Adds "Tape" at the end of the window's menu bar (call it between Options and Help), and
// Save Tape As to the end of the File menu after a separator.
void AddTapeMenu(QMainWindow* window, QMenu* fileMenu);
// File > Open of a .tap or .tzx: inserts the tape and, with auto-load on, loads it.
bool OpenTapeChosen(const QString& path);
void SaveTapeAs(QWidget* parent);
