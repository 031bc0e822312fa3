/*
 * Asks the user for files and answers through modal Qt dialogs, behind an interface whose
 * implementation is reached through one swappable pointer. The three asking methods first fade the
 * sound out, then block in exec until the dialog closes. The file chooser loops, building a new
 * dialog on each pass, until it has an acceptable path or a cancel. It leaves the index of the
 * chosen filter in the object, so a caller reads that after a successful choice and before the
 * next one. The dialog's size travels through the settings from one run to the next.
 */
#include "shell/user_prompts.h"

#include "platform/platform.h"
#include "platform/settings.h"
#include "shell/name_only_icon_provider.h"
#include "sound/wave_output.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// "ROM images (*.rom)" gives "rom"; a filter of several patterns or of "*" gives nothing.
QString SingleEnding(const QString& filter) {
    // The last bracket is the one that counts: "Text (old) (*.txt)" gives "txt".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !filter.endsWith(QLatin1Char(')'))) return QString();
    const QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    if (patterns.contains(QLatin1Char(' ')) || !patterns.startsWith(QLatin1String("*.")))
        return QString();
    return patterns.mid(2);
}

// A modal dialog stops the frames: the sound fades out before it is built. The command that
// asked starts it afresh after.
void FadeOutSound() {
    if (soundOpen) currentPlatform->ResetWaveDevice();
}

// Qt's own first size cuts the Size and Date columns off; the size the user gives the dialog
// is kept for the next one. Both stay within the screen.
QSize FileDialogSize(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(800, 540);
    const QSize smallest(480, 320);
    const QSize stored(ReadSettingInRange("FileDialogWidth", 800, smallest.width(), 16384),
                       ReadSettingInRange("FileDialogHeight", 540, smallest.height(), 16384));
    // The minimum is applied last and wins over the screen's bound: with 500 x 400 available, room
    // is 450 x 360, and a stored 800 x 540 becomes 450 x 360 and then 480 x 360.
    return stored.boundedTo(room).expandedTo(smallest);
}

void RememberFileDialogSize(QSize size) {
    if (ReadSettingInteger("FileDialogWidth") != size.width())
        SaveSettingNumber("FileDialogWidth", size.width());
    if (ReadSettingInteger("FileDialogHeight") != size.height())
        SaveSettingNumber("FileDialogHeight", size.height());
}

class DialogPrompts : public UserPrompts {
  public:
    QString ChooseFile(QWidget* parent, const FileDialogRequest& request) override {
        FadeOutSound();
        QString folder = request.startFolder.isEmpty() ? QDir::homePath() : request.startFolder;
        for (;;) {
            QFileDialog dialog(parent, request.title, folder);
            // The dialog holds a pointer to the provider, which is a member here so that it
            // outlives the local dialog.
            dialog.setIconProvider(&iconProvider);
            dialog.setNameFilters(request.filters);
            dialog.selectNameFilter(request.filters.value(0));
            dialog.setDefaultSuffix(request.defaultSuffix);
            // A name typed without an ending takes the ending of the type chosen in the list.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, &request](const QString& filter) {
                                 const QString ending = SingleEnding(filter);
                                 // A filter with several patterns has no single ending, so the
                                 // request's own suffix comes back instead of the previous
                                 // filter's.
                                 dialog.setDefaultSuffix(ending.isEmpty() ? request.defaultSuffix
                                                                          : ending);
                             });
            if (request.save) {
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setFileMode(QFileDialog::AnyFile);
            } else {
                dialog.setAcceptMode(QFileDialog::AcceptOpen);
                dialog.setFileMode(QFileDialog::ExistingFile);
            }
            dialog.resize(FileDialogSize(parent));
            const int answer = dialog.exec();
            // Stored before the answer is looked at, so a resize is kept even when the user
            // cancels.
            RememberFileDialogSize(dialog.size());
            if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
            const QString path = dialog.selectedFiles().constFirst();
            const QFileInfo chosen(path);
            // A name in a folder that does not exist, or a read-only file, is refused for
            // saving, and the dialog asks again.
            if (request.save && !chosen.absoluteDir().exists()) {
                ShowMessage(parent,
                            path + "\nPath does not exist.\n"
                                   "Check the path and try again.",
                            MessageIcon::Exclamation);
                continue;
            }
            // Set after the folder check: a retry for a read-only file opens where the user had
            // gone, while one for a missing folder opens in the earlier folder.
            folder = chosen.absolutePath();
            if (request.save && chosen.exists() && !chosen.isWritable()) {
                ShowMessage(parent,
                            path + "\nThis file is set to read-only.\n"
                                   "Try again with a different file name.",
                            MessageIcon::Exclamation);
                continue;
            }
            // A filter that is not found gives -1, stored as 0. A cancelled dialog returns before
            // this and leaves the earlier index.
            chosenFilter = std::max(0, int(request.filters.indexOf(dialog.selectedNameFilter())));
            return path;
        }
    }

    int ChosenFilter() const override { return chosenFilter; }

    void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) override {
        FadeOutSound();
        QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                                         : QMessageBox::NoIcon,
                        QStringLiteral("Mirelt"), text, QMessageBox::Ok, parent);
        box.exec();
    }

    int Ask(QWidget* parent, const QString& text, const QStringList& answers) override {
        FadeOutSound();
        QMessageBox box(QMessageBox::Question, QStringLiteral("Mirelt"), text,
                        QMessageBox::NoButton, parent);
        QList<QPushButton*> buttons;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const bool last = i + 1 == answers.size();
            // The first test wins, so a lone answer gets the accept role. Three answers get
            // accept, destructive and reject in turn.
            buttons << box.addButton(answers[i], i == 0 ? QMessageBox::AcceptRole
                                                 : last ? QMessageBox::RejectRole
                                                        : QMessageBox::DestructiveRole);
        }
        box.setDefaultButton(buttons.value(0));
        box.setEscapeButton(buttons.value(buttons.size() - 1));
        box.exec();
        // indexOf gives -1 when the box closed without one of these buttons; that counts as the
        // last answer, so of three answers it returns 2. An empty list of answers gives -1.
        const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
        return int(chosen < 0 ? answers.size() - 1 : chosen);
    }

  private:
    int chosenFilter = 0;
    NameOnlyIconProvider iconProvider;
};

DialogPrompts dialogPrompts;
UserPrompts* installedPrompts = &dialogPrompts;

} // namespace

UserPrompts& CurrentPrompts() {
    return *installedPrompts;
}

void InstallPrompts(UserPrompts* prompts) {
    // The pointer is not owned: installed prompts must outlive their use, and null brings the Qt
    // dialogs back.
    installedPrompts = prompts ? prompts : &dialogPrompts;
}

QStringList TranslateFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // A last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // A description that already ends in a bracket loses it: "Tapes (*.tap)|*.tap;*.tzx"
        // becomes "Tapes (*.tap *.tzx)".
        const qsizetype bracket = description.lastIndexOf(QLatin1String(" ("));
        if (bracket > 0 && description.endsWith(QLatin1Char(')'))) description.truncate(bracket);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Left as it is, "*.*" would pass SingleEnding as the ending "*"; a plain "*" gives no
        // ending.
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        filters << description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}
