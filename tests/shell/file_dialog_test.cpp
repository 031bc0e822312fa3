// The real file dialog and message box behind the prompts, answered as a user would.
#include "shell_test_support.h"

#include "shell/user_prompts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>
#include <vector>

namespace {
// Acts on the modal dialog once it is shown: on a loaded machine it may not be yet when the
// event loop first turns, and a dialog nobody answers would wait for ever.
void AnswerWhenShown(const std::function<void(QDialog&)>& action, int triesLeft) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isVisible()) return action(*dialog);
    QVERIFY2(triesLeft > 0, "no dialog was shown");
    QTimer::singleShot(10, [action, triesLeft] { AnswerWhenShown(action, triesLeft - 1); });
}

void AnswerNextDialog(std::function<void(QDialog&)> action) {
    QTimer::singleShot(0, [action] { AnswerWhenShown(action, 2000); });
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
    TemporarySettings settings;
    QtPlatform platform;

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
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
        currentPlatform = &platform;
    }

    // The dialog opens large enough for its Size and Date columns, within the screen (800 x
    // 800 here), and at the size the user last gave it; a stored size is kept in bounds.
    void OpensAtAUsefulSizeAndRemembersIt() {
        const struct {
            const char *storedWidth, *storedHeight;
            QSize opened, resized;
        } cases[] = {
            {nullptr, nullptr, {720, 540}, {600, 400}},
            {nullptr, nullptr, {600, 400}, {700, 500}},
            {"100000", "10", {720, 320}, {720, 320}},
        };
        for (const auto& c : cases) {
            if (c.storedWidth) settings.Set("FileDialogWidth", c.storedWidth);
            if (c.storedHeight) settings.Set("FileDialogHeight", c.storedHeight);
            QSize opened;
            AnswerNextDialog([&](QDialog& dialog) {
                opened = dialog.size();
                dialog.resize(c.resized);
                dialog.reject();
            });
            CurrentPrompts().ChooseFile(nullptr, SaveRequest());
            QCOMPARE(opened, c.opened);
            QCOMPARE(settings.Value("FileDialogWidth"), QString::number(c.resized.width()));
            QCOMPARE(settings.Value("FileDialogHeight"), QString::number(c.resized.height()));
        }
    }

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

    // Guessing a type from a file's bytes can block the dialog for good (a /proc file that
    // waits for data), so the types shown come from the names: two files of one name pattern
    // but very different contents show the same type.
    void FileTypesComeFromNamesWithoutReadingTheFiles() {
        const std::vector<std::pair<QString, QByteArray>> files = {
            {"script", "#!/bin/sh\necho hello\n"}, {"document", "%PDF-1.4\n%\xE2\xE3\n"}};
        for (const auto& [name, bytes] : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QStringList types;
        bool typesShown = false;
        AnswerNextDialog([this, &files, &types, &typesShown](QDialog& dialog) {
            auto* model = dialog.findChild<QFileSystemModel*>();
            QVERIFY(model);
            typesShown = QTest::qWaitFor(
                [&] {
                    types.clear();
                    for (const auto& file : files)
                        types << model->type(model->index(folder.filePath(file.first)));
                    return !types.contains(QString());
                },
                30000);
            dialog.reject();
        });
        FileDialogRequest request;
        request.title = "Open";
        request.startFolder = folder.path();
        request.filters = TranslateFileFilter("All files (*)|*");
        CurrentPrompts().ChooseFile(nullptr, request);
        QVERIFY(typesShown);
        QVERIFY2(types[0] == types[1], qPrintable(types.join(", ")));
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
