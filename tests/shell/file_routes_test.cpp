// Files opened other ways than the Open dialog: dropped on the window, chosen from Recent
// Files; and the folder the dialogs start in.
#include "shell_test_support.h"

#include "machine/display.h"
#include "processor/registers.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "sound/wave_output.h"
#include "spectrum/models.h"
#include "tape/tape_deck.h"

#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <memory>

class FileRoutesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordedWavePlatform> platform;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

    QString SnapshotFile(const QString& name, uint16_t hl) {
        const QString path = PathOf(name);
        Write(path, Sna48(hl, 0x1234, 1));
        return path;
    }

    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        QCoreApplication::processEvents();
    }

    // The Recent Files submenu as the user sees it when it opens.
    QStringList RecentMenuCaptions() {
        auto* menu = window->findChild<QMenu*>("recentFiles");
        emit menu->aboutToShow();
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << (action->isSeparator()
                             ? QStringLiteral("-")
                             : action->text() + (action->isEnabled() ? "" : " (disabled)"));
        return captions;
    }
    QAction* RecentMenuItem(int index) {
        return window->findChild<QMenu*>("recentFiles")->actions().at(index);
    }

  private slots:
    void init() {
        BuildTestWindow(settings, prompts, platform, window);
        prompts->messages.clear(); // the test's folder holds no ROM
    }
    void cleanup() {
        if (soundOpen) CloseWaveOutput();
        window.reset();
    }

    // A dropped local file opens as File > Open would; text or remote items are refused.
    void DroppedFileOpens() {
        soundOpen = OpenWaveOutput();
        platform->waveResets = 0;
        cpu.hl = 0;
        Drop({QUrl(QStringLiteral("https://example.org/x.sna")),
              QUrl::fromLocalFile(SnapshotFile("dropped.sna", 0x4242))});
        QCOMPARE(cpu.hl, uint16_t(0x4242));
        QCOMPARE(window->windowTitle(), QString("Mirelt - dropped.sna"));
        QCOMPARE(platform->waveResets, 2); // stopped before, rebuilt after
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(ReadRecentFiles(), QStringList{PathOf("dropped.sna")});

        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // A tape goes into the deck by its ending, whichever way it comes.
    void DroppedTapeIsInserted() {
        EjectTape();
        // One standard header block: flag 0, 17 bytes, checksum.
        QByteArray header(19, '\0');
        header[0] = 0;
        header[1] = 3;
        const QByteArray tap = QByteArray("\x13\x00", 2) + header;
        Write(PathOf("game.TAP"), tap);
        Drop({QUrl::fromLocalFile(PathOf("game.TAP"))});
        QVERIFY(tape.inserted);
        QCOMPARE(TapeBlocks().size(), size_t(1));
        QCOMPARE(ReadRecentFiles(), QStringList{PathOf("game.TAP")});
        EjectTape();

        // A PZX tape of three pulses, and a WAV recording of a square wave (8-bit, 44100 Hz).
        Write(PathOf("pulses.PZX"), QByteArray("PZXT\x02\0\0\0\x01\0PULS\x06\0\0\0"
                                               "\x10\x01\x20\x02\x30\x03",
                                               24));
        QByteArray samples;
        for (int pulse = 0; pulse < 40; ++pulse)
            samples += QByteArray(30, pulse % 2 ? '\x30' : '\xD0');
        QByteArray wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x44\xAC\0\0"
                       "\x01\0\x08\0data\xB0\x04\0\0",
                       44);
        Write(PathOf("recording.wav"), wav + samples);
        for (const char* name : {"pulses.PZX", "recording.wav"}) {
            Drop({QUrl::fromLocalFile(PathOf(name))});
            QVERIFY(tape.inserted);
            QCOMPARE(QString::fromStdString(tape.name), QString(name));
            QVERIFY(!TapeBlocks().empty());
            EjectTape();
        }
    }

    // Opened and saved files join the list at the top, once each, at most eight; a refused
    // file, or one that could not be saved, does not join it.
    void RecentFilesKeepTheLastEight() {
        for (int i = 0; i < 9; ++i) {
            prompts->answers.push_back(SnapshotFile(QStringLiteral("game%1.sna").arg(i), 1));
            window->FileMenuClick(1);
        }
        prompts->answers.push_back(PathOf("game3.sna"));
        window->FileMenuClick(1);
        prompts->answers.push_back(PathOf("saved.z80"));
        window->FileMenuClick(2);
        Write(PathOf("short.sna"), QByteArray(100, '\0'));
        prompts->answers.push_back(PathOf("short.sna"));
        window->FileMenuClick(1);
        QVERIFY(prompts->messages.back().text.contains("short.sna")); // the loader's complaint
        prompts->answers.push_back(PathOf("gone/paged.rom"));
        window->FileMenuClick(2);
        QVERIFY(prompts->messages.back().text.startsWith("Unable to save ROM image file: " +
                                                         PathOf("gone/paged.rom")));

        QStringList expected;
        for (const char* name : {"saved.z80", "game3.sna", "game8.sna", "game7.sna", "game6.sna",
                                 "game5.sna", "game4.sna", "game2.sna"})
            expected << PathOf(name);
        QCOMPARE(ReadRecentFiles(), expected);
        const QStringList captions = RecentMenuCaptions();
        QCOMPARE(captions.size(), 10);
        QCOMPARE(captions[0], "&1 " + PathOf("saved.z80"));
        QCOMPARE(captions[7], "&8 " + PathOf("game2.sna"));
        QCOMPARE(captions.mid(8), (QStringList{"-", "&Clear List"}));

        // Choosing an entry opens it.
        cpu.hl = 0;
        Write(PathOf("game3.sna"), Sna48(0x3333, 0x1234, 1));
        RecentMenuItem(1)->trigger();
        QCOMPARE(cpu.hl, uint16_t(0x3333));
        QCOMPARE(ReadRecentFiles().first(), PathOf("game3.sna"));

        RecentMenuItem(9)->trigger(); // Clear List
        QVERIFY(ReadRecentFiles().isEmpty());
        QCOMPARE(RecentMenuCaptions(), QStringList{"&Clear List (disabled)"});
    }

    void MissingRecentFileIsReportedAndRemoved() {
        const QString gone = SnapshotFile("gone & back.sna", 1);
        const QString kept = SnapshotFile("kept.sna", 2);
        RememberRecentFile(kept);
        RememberRecentFile(gone);
        QVERIFY(QFile::remove(gone));
        QCOMPARE(RecentMenuCaptions()[0], "&1 " + PathOf("gone && back.sna"));
        prompts->messages.clear();
        RecentMenuItem(0)->trigger();
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY(prompts->messages[0].text.startsWith(gone + "\nThis file no longer exists."));
        QCOMPARE(ReadRecentFiles(), QStringList{kept});
    }

    // A hand-edited list keeps only absolute paths, once each, eight at most.
    void EditedListIsReadIntoRange() {
        QString text = QStringLiteral("relative.sna|/a%7Cb.sna||/a%7Cb.sna|%%zz");
        for (int i = 0; i < 12; ++i)
            text += QStringLiteral("|/f%1.z80").arg(i);
        settings->Set("RecentFiles", text);
        const QStringList files = ReadRecentFiles();
        QCOMPARE(files.size(), 8);
        QCOMPARE(files[0], QString("/a|b.sna"));
        QCOMPARE(files[1], QString("/f0.z80"));
    }

    // The dialogs start in the folder of the last file used, kept in the settings; a folder
    // that has gone since gives the home folder.
    void DialogsStartInTheLastFolder() {
        window->FileMenuClick(1);
        QCOMPARE(prompts->requests.back().startFolder, QDir::homePath());
        QDir(settings->Folder()).mkdir("games");
        prompts->answers.push_back(SnapshotFile("games/one.sna", 1));
        window->FileMenuClick(1);
        QCOMPARE(settings->Value("LastFolder"), PathOf("games"));
        window->FileMenuClick(2);
        QCOMPARE(prompts->requests.back().startFolder, PathOf("games"));
        settings->Set("LastFolder", PathOf("nowhere"));
        window->FileMenuClick(1);
        QCOMPARE(prompts->requests.back().startFolder, QDir::homePath());
    }
};

QTEST_MAIN(FileRoutesTest)
#include "file_routes_test.moc"
