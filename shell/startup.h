#pragma once
// Start-up and shutdown of the whole program.
#include <QString>

class MainWindow;
class QtPlatform;

// Builds the tables, shows the window, applies the stored settings, resets the machine and
// opens the sound: everything before the first instruction runs.
void StartMachine(QtPlatform& platform, MainWindow& window);
// StartMachine, then opens the file named at start (if any) as File > Open would, and the
// machine runs until the main window unloads.
void RunMirelt(QtPlatform& platform, MainWindow& window, const QString& startFile = {});
// The main window's unload: closes the sound and the timer period and stops the machine.
void UnloadMainWindow();
