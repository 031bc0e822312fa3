/*
 * Shows the deck's state by asking for it again and again: a timer calls Refresh five times a
 * second, and each button and double-click calls it too, so the window follows the tape without
 * any signal from the deck. Refresh compares the deck with what it last showed and rebuilds the
 * rows or moves the highlight when they differ. Each row carries the index of the block it leads
 * to, which is all that MoveTo needs.
 */
#include "shell/tape_browser.h"

#include "shell/tape_menu.h"
#include "tape/tape_block.h"
#include "tape/tape_deck.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// What a block holds, in words.
QString Contents(const TapeBlock& block) {
    const std::string header = TapeHeaderDescription(block);
    if (!header.empty()) return QString::fromStdString(header);
    QStringList texts;
    for (const std::string& text : block.texts)
        texts << QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A select block's texts are its choices, which Refresh lists as rows of their own, so they
    // are not joined here.
    if (block.id == 0x28) return QStringLiteral("Choose where the tape goes on:");
    if (block.id == 0x20)
        return block.pauseMs == 0 ? QStringLiteral("Stops the tape")
                                  : QStringLiteral("%1 ms").arg(block.pauseMs);
    // The length check also guards the read of the first byte. That byte is shown as two
    // hexadecimal digits: 0 gives "Flag 00", 255 gives "Flag FF".
    if ((block.id == 0x10 || block.id == 0x11) && block.dataLength > 0)
        return QStringLiteral("Flag ") +
               QStringLiteral("%1").arg(block.Data()[0], 2, 16, QLatin1Char('0')).toUpper();
    return texts.join(QStringLiteral("; "));
}

// The data's length where the block has data, else the size of its whole body.
QString Length(const TapeBlock& block) {
    if (block.dataLength > 0) return QStringLiteral("%1 bytes").arg(block.dataLength);
    return QStringLiteral("%1 bytes").arg(block.body.size());
}

} // namespace

TapeBrowser::TapeBrowser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tape Browser"));
    // Closing deletes the dialog, so whoever keeps a pointer to it needs one that notices, such as
    // a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    blocks = new QTreeWidget(this);
    blocks->setObjectName(QStringLiteral("TapeBlocks()"));
    blocks->setRootIsDecorated(false);
    blocks->setUniformRowHeights(true);
    blocks->setHeaderLabels({QStringLiteral("Block"), QStringLiteral("Kind"),
                             QStringLiteral("Contents"), QStringLiteral("Length")});
    // The spare width goes to Contents (column 2) instead of the last column.
    blocks->header()->setStretchLastSection(false);
    blocks->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* noTape = new QLabel(QStringLiteral("No tape is in the deck. File > Open puts one in."));
    noTape->setObjectName(QStringLiteral("noTape"));
    noTape->setAlignment(Qt::AlignCenter);
    noTape->setWordWrap(true);
    pages = new QStackedWidget(this);
    pages->addWidget(blocks);
    pages->addWidget(noTape);

    auto* buttons = new QVBoxLayout;
    play = AddDeckButton(QStringLiteral("&Play"), "play", PlayTape);
    stop = AddDeckButton(QStringLiteral("&Stop"), "stop", StopTape);
    rewind = AddDeckButton(QStringLiteral("&Rewind"), "rewind", RewindTape);
    // Not made by AddDeckButton, whose plain function pointer could not pass on the dialog as the
    // parent of the question.
    eject = new QPushButton(QStringLiteral("&Eject"), this);
    eject->setObjectName(QStringLiteral("eject"));
    eject->setAutoDefault(false);
    connect(eject, &QPushButton::clicked, this, [this] {
        EjectTapeAsked(this);
        Refresh();
    });
    for (QPushButton* button : {play, stop, rewind, eject})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(640, 320);
    connect(blocks, &QTreeWidget::itemDoubleClicked, this, &TapeBrowser::MoveTo);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TapeBrowser::Refresh);
    timer->start(200);
    Refresh();
}

QPushButton* TapeBrowser::AddDeckButton(const QString& caption, const char* name,
                                        void (*command)()) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // In a dialog a push button is an auto-default one unless told otherwise, and Enter in the
    // list could then press it.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, command] {
        command();
        Refresh();
    });
    return button;
}

QWidget* TapeBrowser::Shown() const {
    return pages->currentWidget();
}

void TapeBrowser::Refresh() {
    pages->setCurrentIndex(tape.inserted ? 0 : 1);
    play->setEnabled(TapeCanPlay());
    stop->setEnabled(tape.playing);
    rewind->setEnabled(tape.inserted);
    eject->setEnabled(tape.inserted);
    // The address is compared and not followed. While it and the count stay the same the rows are
    // kept, so the timer does not undo the user's scrolling.
    if (shownTape != TapeBlocks().data() || shownCount != TapeBlocks().size()) {
        shownTape = TapeBlocks().data();
        shownCount = TapeBlocks().size();
        // The new rows have no highlight yet; forgetting the old one makes the code below set it
        // again even if the tape has not moved.
        shownCurrent = -1;
        blocks->clear();
        for (size_t i = 0; i < TapeBlocks().size(); ++i) {
            const TapeBlock& block = TapeBlocks()[i];
            auto* item = new QTreeWidgetItem({QString::number(i + 1),
                                              QString::fromStdString(TapeBlockKindName(block.id)),
                                              Contents(block), Length(block)});
            item->setData(0, Qt::UserRole, int(i));
            // A select block's choices, each a place to move the tape to.
            if (block.id == 0x28)
                for (size_t c = 0; c < block.targets.size(); ++c) {
                    // Needs a text for each target. Targets count from 0 and the Block column from
                    // 1, so target 4 reads "block 5", while the item's data keeps the 4.
                    auto* choice =
                        new QTreeWidgetItem({QString(), QStringLiteral("Choice"),
                                             QString::fromStdString(block.texts[c]),
                                             QStringLiteral("block %1").arg(block.targets[c] + 1)});
                    choice->setData(0, Qt::UserRole, block.targets[c]);
                    item->addChild(choice);
                }
            blocks->addTopLevelItem(item);
            // Expanding has an effect only once the item is in the tree, so this follows
            // addTopLevelItem. The top rows have no expander to click, as the root is undecorated.
            item->setExpanded(true);
        }
        for (int column = 0; column < 4; ++column)
            if (column != 2) blocks->resizeColumnToContents(column);
    }
    const int current = tape.inserted ? TapeCurrentBlock() : -1;
    // A row the user has selected stays selected until the tape reaches another block.
    if (current == shownCurrent) return;
    shownCurrent = current;
    // For -1 there is no item: setCurrentItem then clears the highlight, and the scrolling is
    // skipped.
    QTreeWidgetItem* item = blocks->topLevelItem(current);
    blocks->setCurrentItem(item);
    if (item) blocks->scrollToItem(item);
}

// Serves blocks and choices alike: the data is the row's own index or the choice's target.
void TapeBrowser::MoveTo(QTreeWidgetItem* item) {
    MoveTapeTo(item->data(0, Qt::UserRole).toInt());
    Refresh();
}
