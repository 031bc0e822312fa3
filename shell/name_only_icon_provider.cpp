/*
 * Picks one of three stock icons from a path's kind, and names a type from its extension's MIME
 * entry or, failing that, from the bare suffix.
 */
#include "shell/name_only_icon_provider.h"

#include <QFileInfo>
#include <QMimeDatabase>

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    // Folders and special files are told apart by their kind, which reads nothing.
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType byName = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!byName.isDefault() && !byName.comment().isEmpty()) return byName.comment();
    // An ending the MIME database lacks is shown in capitals: "a.qqq" is a "QQQ File".
    const QString ending = info.suffix();
    return ending.isEmpty() ? QStringLiteral("File") : ending.toUpper() + QStringLiteral(" File");
}
