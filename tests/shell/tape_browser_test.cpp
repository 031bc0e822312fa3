// The tape browser: a row per block with what it holds, the block the tape is at selected,
// and a double-click on a block or on a select block's choice moves the tape there; the deck's
// buttons beside the list; a line that says so when no tape is in.
#include "shell/tape_browser.h"

#include "platform/recording_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Builds small TZX images in memory, has ReadTapeImage turn them into blocks, and hands those to
// the one shared deck with InsertTape. A TapeBrowser made over that deck is then checked both
// ways: the rows and buttons must follow the deck, and double-clicks and button clicks must move
// it. Actions made through the browser show at once, while changes made straight to the deck show
// only after Refresh. Block numbers count from 1 in the list and from 0 in the deck.
class TapeBrowserTest : public QObject {
    Q_OBJECT
    RecordingPlatform platform;

  private slots:
    void init() { currentPlatform = &platform; }
    // The deck outlives each test, so it is emptied even after a failed check; the button test
    // relies on starting without a tape.
    void cleanup() { EjectTape(); }

    void ListsTheBlocksAndMovesTheTape() {
        // Lengths are given because the data holds zero bytes, at which a plain C string would
        // end. The select block's offsets are signed and relative to itself: it is block 3, so FE
        // FF (-2) leads to block 1 and 01 00 (+1) to block 4.
        const QByteArray image = QByteArray("ZXTape!\x1A\x01\x14", 10) +
                                 // a ROM header for a program called "hello"
                                 QByteArray("\x10\xE8\x03\x13\x00\x00\x00hello     \x0A\x00"
                                            "\x0A\x00\x0A\x00\x0E",
                                            24) +
                                 QByteArray("\x30\x06Side A", 8) +
                                 // select: two choices, to blocks 1 and 4
                                 QByteArray("\x28\x0D\x00\x02\xFE\xFF\x03One\x01\x00\x03Two", 16) +
                                 QByteArray("\x12\x78\x08\x10\x00", 5);
        std::vector<TapeBlock> blocks;
        std::string reason;
        QVERIFY2(ReadTapeImage(std::span(reinterpret_cast<const uint8_t*>(image.data()),
                                         size_t(image.size())),
                               true, blocks, reason),
                 reason.c_str());
        InsertTape(std::move(blocks), "side.tzx");

        // Made after the tape went in, so the constructor itself must fill the list; no Refresh
        // comes first.
        TapeBrowser browser(nullptr);
        QTreeWidget* list = browser.Blocks();
        QCOMPARE(list->topLevelItemCount(), 4);
        auto row = [&](int i) {
            QStringList texts;
            for (int c = 0; c < 4; ++c)
                texts << list->topLevelItem(i)->text(c);
            return texts;
        };
        QCOMPARE(row(0), (QStringList{"1", "Standard speed data", "Program: hello", "19 bytes"}));
        QCOMPARE(row(1)[2], QString("Side A"));
        QCOMPARE(row(3)[2], QString(""));
        QCOMPARE(row(3)[1], QString("Pure tone"));
        QTreeWidgetItem* select = list->topLevelItem(2);
        QCOMPARE(select->childCount(), 2);
        QCOMPARE(select->child(1)->text(2), QString("Two"));
        QCOMPARE(select->child(1)->text(3), QString("block 4"));
        QCOMPARE(list->currentItem(), list->topLevelItem(0));

        // Emitting the signal stands in for the mouse, so the browser need not be shown. The
        // second choice names block 4, which is index 3 in the deck.
        emit list->itemDoubleClicked(select->child(1), 0);
        QCOMPARE(TapeCurrentBlock(), 3);
        QCOMPARE(list->currentItem(), list->topLevelItem(3));
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        QCOMPARE(TapeCurrentBlock(), 1);

        EjectTape();
        browser.Refresh();
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    void DeckButtonsActAndNoTapeIsSaid() {
        TapeBrowser browser(nullptr);
        auto button = [&](const char* name) { return browser.findChild<QPushButton*>(name); };
        // One digit per button in the order play, stop, rewind, eject: "1011" means that only stop
        // is disabled.
        auto enabled = [&] {
            QString states;
            for (const char* name : {"play", "stop", "rewind", "eject"})
                states += button(name)->isEnabled() ? '1' : '0';
            return states;
        };
        auto* noTape = qobject_cast<QLabel*>(browser.Shown());
        QVERIFY(noTape);
        QCOMPARE(noTape->text(), QString("No tape is in the deck. File > Open puts one in."));
        QCOMPARE(enabled(), QString("0000"));

        std::vector<TapeBlock> blocks;
        std::string reason;
        const uint8_t tone[] = {'Z',  'X',  'T',  'a',  'p',  'e',  '!',  0x1A, 1,    20,
                                0x12, 0x78, 0x08, 0x10, 0x00, 0x12, 0x78, 0x08, 0x10, 0x00};
        QVERIFY(ReadTapeImage(tone, true, blocks, reason));
        InsertTape(std::move(blocks), "tone.tzx");
        browser.Refresh();
        QCOMPARE(browser.Shown(), static_cast<QWidget*>(browser.Blocks()));
        QCOMPARE(enabled(), QString("1011"));
        button("play")->click();
        QVERIFY(tape.playing);
        QCOMPARE(enabled(), QString("0111"));
        button("stop")->click();
        QVERIFY(!tape.playing);
        // With two blocks at 0 and 1, position 2 is just past the last one.
        MoveTapeTo(2);
        browser.Refresh();
        QCOMPARE(enabled(), QString("0011")); // at its end the tape plays nothing
        button("rewind")->click();
        QCOMPARE(TapeCurrentBlock(), 0);
        QCOMPARE(enabled(), QString("1011"));
        button("eject")->click();
        QVERIFY(!tape.inserted);
        // The very label seen at the start must come back, not a new one with the same text.
        QCOMPARE(browser.Shown(), static_cast<QWidget*>(noTape));
        QCOMPARE(enabled(), QString("0000"));
    }
};

QTEST_MAIN(TapeBrowserTest)
#include "tape_browser_test.moc"
