#pragma once
// The files last opened or saved (most recent first) and the folder the file dialogs start
// in, kept in the settings under RecentFiles and LastFolder.
#include <QString>
#include <QStringList>

constexpr int recentFilesLimit = 8;

QStringList ReadRecentFiles();
// Puts the file at the top of the list (once) and makes its folder the last one used.
void RememberRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);
void ClearRecentFiles();

// The last folder used if it still exists, otherwise the home folder.
QString LastUsedFolder();
void RememberLastFolder(const QString& folder);
