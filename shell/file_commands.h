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
void OpenChosenFile(const QString& path);
void SaveChosenFile(const QString& path);
