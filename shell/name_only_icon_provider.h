#pragma once
// Icons and type names for the file dialog, chosen from names and file kinds alone. Qt's own
// provider reads a file's first bytes to guess its type, and some files never answer a read
// (/proc/kmsg, a pipe): the dialog would hang on them, its listing thread or the main thread.
#include <QFileIconProvider>

class NameOnlyIconProvider : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
