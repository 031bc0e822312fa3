/*
 * Lists the sixteen words from SP upwards in a fixed table and names the call behind each word
 * that could be a return address. The constructor makes the cells once; Refresh then only replaces
 * their text, reading SP, memory and the session's labels from the target each time.
 */
#include "shell/debugger_stack.h"

#include "debugger/debug_target.h"
#include "debugger/return_address.h"
#include "disassembler/disassembler.h"
#include "shell/debugger_text.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>

StackPanel::StackPanel(DebugTarget& target, QWidget* parent) : QWidget(parent), target(target) {
    words = new QTableWidget(rows, 3, this);
    words->setObjectName(QStringLiteral("stack"));
    words->setHorizontalHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Word"), QStringLiteral("Returns after")});
    words->verticalHeader()->hide();
    words->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    words->verticalHeader()->setDefaultSectionSize(words->fontMetrics().height() + 4);
    words->setEditTriggers(QAbstractItemView::NoEditTriggers);
    words->setShowGrid(false);
    words->horizontalHeader()->setStretchLastSection(true);
    // Every cell gets its item here, because Refresh uses item() without testing for null.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 3; ++column)
            words->setItem(row, column, new QTableWidgetItem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(words);
}

void StackPanel::Refresh() {
    const uint16_t sp = target.Register(RegisterId::SP);
    const LabelTable& labels = target.Session().labels;
    for (int row = 0; row < rows; ++row) {
        // The casts wrap at the top of memory: with SP at 0xFFFE, row 1 reads address 0x0000.
        const uint16_t address = uint16_t(sp + 2 * row);
        // Low byte first: 0x34 followed by 0x12 gives 0x1234.
        const uint16_t word =
            uint16_t(target.Peek(address) | target.Peek(uint16_t(address + 1)) << 8);
        QString returns;
        // When no call is found before the word, the column is left empty.
        if (const std::optional<uint16_t> call = CallBefore(word, target)) {
            const Disassembly instruction = DisassembleAt(
                *call, [this](uint16_t a) { return target.Peek(a); }, &labels);
            returns = HexText(*call, 4) + QStringLiteral(": ") +
                      QString::fromLatin1(instruction.text, qsizetype(instruction.size));
        }
        words->item(row, 0)->setText(
            row ? QStringLiteral("%1 SP+%2").arg(HexText(address, 4)).arg(2 * row)
                : HexText(address, 4) + QStringLiteral(" SP"));
        words->item(row, 1)->setText(HexText(word, 4));
        words->item(row, 2)->setText(returns);
    }
}
