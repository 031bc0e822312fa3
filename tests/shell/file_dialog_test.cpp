// The real file dialog and message box behind the prompts, answered as a user would.
#include "shell/user_prompts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
void AnswerNextDialog(std::function<void(QDialog&)> action) {
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}

FileDialogRequest SaveRequest() {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save As";
    request.defaultSuffix = "z80";
    request.filters = TranslateFileFilter("Z80 snapshot (*.z80)|*.z80|SNA snapshot (*.sna)|*.sna");
    return request;
}
} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString refusal;

    // Types the name into the save dialog, choosing the list's entry first when one is given.
    QString SaveAnswer(const QString& name, int typeEntry) {
        AnswerNextDialog([this, name, typeEntry](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            QCOMPARE(files.windowTitle(), QString("Save As"));
            QCOMPARE(files.selectedNameFilter(), QString("Z80 snapshot (*.z80)"));
            files.setDirectory(folder.path());
            if (typeEntry >= 0) {
                auto* types = files.findChild<QComboBox*>("fileTypeCombo");
                types->setCurrentIndex(typeEntry);
                emit types->activated(typeEntry);
                emit types->textActivated(types->itemText(typeEntry));
            }
            files.findChild<QLineEdit*>("fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(&files, "accept");
        });
        return CurrentPrompts().ChooseFile(nullptr, SaveRequest());
    }

  private slots:
    // Qt's file dialog keeps its history and last folder in the user's configuration; a
    // history left by other programs must not change what the dialog does here.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8()); }

    void TypedNameTakesTheEndingOfTheChosenType() {
        QCOMPARE(SaveAnswer("plain", -1), folder.filePath("plain.z80"));
        QCOMPARE(SaveAnswer("game", 1), folder.filePath("game.sna"));
        QCOMPARE(SaveAnswer("out.tap", 1), folder.filePath("out.tap"));
    }

    // The name is refused with a message and the dialog asks again; here the user cancels.
    void SaveIntoAMissingFolderAsksAgain() {
        const QString missing = folder.filePath("missing/game.z80");
        AnswerNextDialog([this, missing](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(missing);
            QMetaObject::invokeMethod(&dialog, "accept");
            AnswerNextDialog([this](QDialog& box) {
                refusal = static_cast<QMessageBox&>(box).text();
                box.accept();
                AnswerNextDialog([](QDialog& again) { again.reject(); });
            });
        });
        QVERIFY(CurrentPrompts().ChooseFile(nullptr, SaveRequest()).isEmpty());
        QCOMPARE(refusal, missing + "\nPath does not exist.\nCheck the path and try again.");
        QVERIFY(!QFileInfo::exists(folder.filePath("missing")));
    }

    void CancelGivesNoName() {
        AnswerNextDialog([](QDialog& dialog) { dialog.reject(); });
        QVERIFY(CurrentPrompts().ChooseFile(nullptr, SaveRequest()).isEmpty());
    }

    void MessageBoxTitleAndIcon() {
        for (MessageIcon icon : {MessageIcon::Exclamation, MessageIcon::None}) {
            AnswerNextDialog([icon](QDialog& dialog) {
                auto& box = static_cast<QMessageBox&>(dialog);
                QCOMPARE(box.windowTitle(), QString("Mirelt"));
                QCOMPARE(box.text(), QString("Something to say"));
                QCOMPARE(box.icon(), icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                                                      : QMessageBox::NoIcon);
                QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
                box.accept();
            });
            CurrentPrompts().ShowMessage(nullptr, "Something to say", icon);
        }
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
