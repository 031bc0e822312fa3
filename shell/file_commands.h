#pragma once
// The File menu's commands, and the wave-queue restart that follows every menu command.
#include <QString>

class QWidget;

void OpenSnapshotOrRom(QWidget* parent);
void SaveSnapshotAs(QWidget* parent);
void ResetSpectrum();
// With sound open: drop what is queued and queue wave buffers 1 to 12 again.
void RestartWaveQueue();

// The loader or writer that the last four characters of the name choose, in lower case.
// False when the loader refused the file or the writer failed (each reports why itself).
bool OpenChosenFile(const QString& path);
bool SaveChosenFile(const QString& path);

// Open without the dialog, for a file named on the command line, dropped on the window or
// chosen from the recent files: the same loaders, messages and wave-queue restart.
void OpenNamedFile(const QString& path, bool remember = true);
// A recent file that no longer exists is reported and taken off the list.
void OpenRecentFile(QWidget* parent, const QString& path);
