// The Tape menu's Instant Loading, and the question asked before blocks a program saved onto
// the tape are lost: on Exit and the close box, Tape > Eject and opening another tape. Save
// writes the tape first, Discard lets it go, Cancel keeps the tape and what was going on.
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"

#include "processor/execute.h"
#include "shell/main_window.h"
#include "shell/tape_menu.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

class TapeMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordedWavePlatform> platform;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

    QAction* TapeItem(const QString& caption) const {
        for (QAction* menu : window->menuBar()->actions())
            if (menu->text() == QLatin1String("&Tape"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == caption) return item;
        return nullptr;
    }

    // As a program's SAVE with no tape in: a new tape holding one block in no file.
    static void SaveABlock() {
        EjectTape();
        AppendTapeBlock(MakeStandardBlock(std::vector<uint8_t>{0xFF, 0x2A, 0xD5}, 1000));
    }

    const QString question = "The tape in the deck holds blocks that a program saved and that "
                             "are in no file yet. They are lost when %1.\n\nSave the tape first?";

  private slots:
    void init() {
        BuildTestWindow(settings, prompts, platform, window);
        window->show();
        machineStopRequested = false;
        prompts->messages.clear(); // the test folder holds no ROM
    }
    void cleanup() {
        EjectTape();
        window.reset();
        machineStopRequested = false;
    }

    void InstantLoadingIsAStoredChoice() {
        QAction* instant = TapeItem("&Instant Loading");
        QVERIFY(instant);
        QVERIFY(instant->isCheckable());
        QVERIFY(instant->isChecked());
        instant->trigger();
        QVERIFY(!tape.instantLoading);
        QCOMPARE(settings->Value("TapeInstantLoading"), QString("0"));
        instant->trigger();
        QVERIFY(tape.instantLoading);
        settings->Set("TapeInstantLoading", "off");
        ReadTapeSettings();
        QVERIFY(!tape.instantLoading);
        settings->Set("TapeInstantLoading", "nonsense");
        ReadTapeSettings();
        QVERIFY(tape.instantLoading);
    }

    void ExitAsksAndCancelReallyCancels() {
        SaveABlock();
        window->FileMenuClick(6); // Exit, answered Cancel
        QCOMPARE(prompts->questions.size(), size_t(1));
        QCOMPARE(prompts->questions[0].text, question.arg("Mirelt closes"));
        QCOMPARE(prompts->questions[0].answers,
                 (QStringList{"&Save Tape As...", "&Discard", "Cancel"}));
        QVERIFY(window->isVisible());
        QVERIFY(!machineStopRequested);
        QVERIFY(tape.inserted && tape.changed);

        // Save chosen, but the file dialog cancelled: nothing is saved, so nothing closes.
        prompts->choices = {0};
        window->close();
        QCOMPARE(prompts->requests.size(), size_t(1));
        QCOMPARE(prompts->requests[0].title, QString("Save Tape As"));
        QCOMPARE(prompts->requests[0].filters,
                 (QStringList{"TZX tape (*.tzx)", "TAP tape (*.tap)", "PZX tape (*.pzx)",
                              "WAV recording (*.wav)"}));
        QVERIFY(window->isVisible());
        QVERIFY(!machineStopRequested);

        // Saved to a file, the window closes.
        prompts->choices = {0};
        prompts->answers = {PathOf("saved.tzx")};
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(machineStopRequested);
        const std::vector<uint8_t> image = TzxImage(TapeBlocks());
        QCOMPARE(ReadAll(PathOf("saved.tzx")),
                 QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    }

    void DiscardCloses() {
        SaveABlock();
        prompts->choices = {1};
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(machineStopRequested);
        QVERIFY(prompts->requests.empty());
    }

    // Once the saved blocks are in a file (of any of the kinds), the window closes without a
    // word.
    void NothingToLoseAsksNothing() {
        for (const char* name : {"kept.pzx", "kept.wav", "kept.tzx"}) {
            SaveABlock();
            prompts->answers = {PathOf(name)};
            QVERIFY(SaveTapeAs(window.get()));
            QVERIFY(!tape.changed);
        }
        QCOMPARE(ReadAll(PathOf("kept.pzx")).left(4), QByteArray("PZXT"));
        QCOMPARE(ReadAll(PathOf("kept.wav")).left(4), QByteArray("RIFF"));
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(prompts->questions.empty());
    }

    void EjectAsks() {
        SaveABlock();
        QAction* eject = TapeItem("&Eject");
        QVERIFY(eject);
        eject->trigger();
        QCOMPARE(prompts->questions.size(), size_t(1));
        QCOMPARE(prompts->questions[0].text, question.arg("the tape is ejected"));
        QVERIFY(tape.inserted);
        prompts->choices = {1};
        eject->trigger();
        QVERIFY(!tape.inserted);
    }

    // The question comes once the new file has been read: a file that is refused leaves the
    // tape in the deck without asking.
    void OpeningAnotherTapeAsksOnceItIsRead() {
        Write(PathOf("bad.tzx"), QByteArray("ZXTape!\x1A\x01\x14\x12\x00\x00\x05\x00", 15));
        Write(PathOf("good.tap"), QByteArray("\x03\x00\xFF\x01\xFE", 5));
        SaveABlock();
        prompts->answers = {PathOf("bad.tzx")};
        window->FileMenuClick(1);
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.contains("could not be opened"));
        QVERIFY(prompts->questions.empty());
        QVERIFY(tape.changed);

        prompts->answers = {PathOf("good.tap")};
        window->FileMenuClick(1); // cancelled
        QCOMPARE(prompts->questions.size(), size_t(1));
        QCOMPARE(prompts->questions[0].text, question.arg("good.tap takes its place"));
        QVERIFY(tape.changed);
        QCOMPARE(TapeBlocks()[0].Data()[1], uint8_t(0x2A));

        prompts->answers = {PathOf("good.tap")};
        prompts->choices = {1};
        window->FileMenuClick(1);
        QVERIFY(!tape.changed);
        QCOMPARE(tape.name, std::string("good.tap"));
        QCOMPARE(TapeBlocks()[0].Data()[1], uint8_t(0x01));
    }
};

QTEST_MAIN(TapeMenuTest)
#include "tape_menu_test.moc"
