/*
 * Keeps a list of paths in one settings string and a folder in another. Remembering or forgetting
 * a file reads the stored list, edits it and writes it all back, so no copy is held in memory
 * between calls.
 */
#include "shell/recent_files.h"

#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// Each path is percent-encoded (keeping "/" readable), so the separator never occurs in one.
constexpr char separator = '|';
constexpr qsizetype longestPath = 4096;

void SaveRecentFiles(const QStringList& files) {
    QByteArray text;
    for (const QString& file : files) {
        if (!text.isEmpty()) text += separator;
        text += QUrl::toPercentEncoding(file, "/");
    }
    SaveSettingText("RecentFiles", text.toStdString());
}
} // namespace

QStringList ReadRecentFiles() {
    // Allows eight paths of 4096 bytes, each byte up to three characters once encoded, plus a
    // separator: 12289 * 8 = 98312.
    const QByteArray text = QByteArray::fromStdString(
        ReadSettingText("RecentFiles", (longestPath * 3 + 1) * recentFilesLimit));
    QStringList files;
    // An empty setting splits into one empty part, which the check below drops.
    for (const QByteArray& part : text.split(separator)) {
        const QString file = QUrl::fromPercentEncoding(part);
        // A hand-edited list may hold anything: keep only absolute paths, once each.
        if (file.isEmpty() || file.size() > longestPath || !QDir::isAbsolutePath(file) ||
            files.contains(file))
            continue;
        files << file;
        if (files.size() == recentFilesLimit) break;
    }
    return files;
}

void RememberRecentFile(const QString& path) {
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    QStringList files = ReadRecentFiles();
    // Removed first, so a file opened again moves to the top and pushes no other one out.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > recentFilesLimit)
        files.removeLast();
    SaveRecentFiles(files);
    RememberLastFolder(file.absolutePath());
}

// Paths are compared as text, so pass the absolute form that ReadRecentFiles returns.
void ForgetRecentFile(const QString& path) {
    QStringList files = ReadRecentFiles();
    files.removeAll(path);
    SaveRecentFiles(files);
}

void ClearRecentFiles() {
    SaveRecentFiles({});
}

QString LastUsedFolder() {
    const QString folder = QString::fromStdString(ReadSettingText("LastFolder", longestPath));
    if (folder.size() <= longestPath && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

void RememberLastFolder(const QString& folder) {
    SaveSettingText("LastFolder", folder.toStdString());
}
