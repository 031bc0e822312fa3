/*
 * Reads and writes settings through a QSettings made afresh for each call, after a check that the
 * path may be opened. A value that cannot be stored goes into keptForThisRun, which Get asks
 * before the file, so the program still sees its own changes. Trouble is put into words in problem
 * and waits there until TakeProblem collects it.
 */
#include "shell/settings_file.h"

#include "platform/user_file.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

// Qt's QSettings reads its files as it is made, so the folder it uses (the user's, or the
// one a test set) is learnt from a store of a name no file has.
QString SettingsFilePath(const QString& application) {
    // Nothing is set on the probe, so no file is made for it. An application "Pelk" gives Pelk.ini
    // in the same folder, the file Get and Save open.
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope,
                          QStringLiteral(".mirelt-settings-folder-probe"));
    return QFileInfo(probe.fileName()).absolutePath() + QLatin1Char('/') + application +
           QStringLiteral(".ini");
}

// The path is looked at on each call, so a file put right during the run is used again; only the
// message is held to one.
bool SettingsFile::Usable(const QString& path) {
    const std::optional<std::string> why = WhyNotARegularFile(path.toStdString());
    if (!why) return true;
    if (!refusalTold) {
        refusalTold = true;
        problem = "The settings file '" + path.toStdString() + "' cannot be used: " + *why +
                  ". Mirelt runs with its default settings and stores nothing there.";
    }
    return false;
}

std::string SettingsFile::Get(const std::string& application, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    // A kept value is newer than the file's, because the file could not take it.
    auto kept = keptForThisRun.find({application, section, key});
    if (kept != keptForThisRun.end()) return kept->second;
    const QString path = SettingsFilePath(FromUtf8(application));
    if (!Usable(path)) return defaultValue;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, FromUtf8(application));
    store.beginGroup(FromUtf8(section));
    // A hand-edited value with a comma reads back as a list; the text is what was written.
    const QVariant value = store.value(FromUtf8(key), FromUtf8(defaultValue));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

void SettingsFile::Save(const std::string& application, const std::string& section,
                        const std::string& key, const std::string& value) {
    const QString path = SettingsFilePath(FromUtf8(application));
    if (Usable(path)) {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, FromUtf8(application));
        store.beginGroup(FromUtf8(section));
        store.setValue(FromUtf8(key), FromUtf8(value));
        // Writes now, so the status below tells about this value; otherwise the writing could wait
        // until the store is destroyed.
        store.sync();
        if (store.status() == QSettings::NoError) {
            // An older kept value would hide the one just stored.
            keptForThisRun.erase({application, section, key});
            return;
        }
        if (!writeFailureTold) {
            writeFailureTold = true;
            problem = "The settings could not be saved in '" + path.toStdString() +
                      "' (the file or its folder cannot be written). Changes to the settings "
                      "last only until Mirelt ends.";
        }
    }
    // Reached both when the file may not be used and when writing it failed.
    keptForThisRun[{application, section, key}] = value;
}

std::optional<std::string> SettingsFile::TakeProblem() {
    std::optional<std::string> told;
    // The swap leaves problem empty, so a second call returns nothing until new trouble comes.
    told.swap(problem);
    return told;
}
