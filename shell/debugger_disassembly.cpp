/*
 * Lists instructions from the address in top, in a table that holds only as many rows as fit the
 * view. Scrolling, paging, a typed address and following PC all work by changing top and then
 * calling Fill, which decodes from there, rewrites the cells and moves the scroll bar to match.
 * Fill also records each row's address in addresses; clicks, the context menu, Cursor and FollowPc
 * rely on that list, so it must agree with what was last drawn. Breakpoints and labels are read
 * from the session at each Fill, so a change to them shows only after another one.
 */
#include "shell/debugger_disassembly.h"

#include "debugger/address_text.h"
#include "debugger/code_lines.h"
#include "debugger/debug_target.h"
#include "shell/debugger_text.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>

namespace {
enum Column { markColumn, addressColumn, labelColumn, bytesColumn, textColumn, columnCount };
const QColor pcBackground(255, 236, 150);
const QColor breakpointColour(200, 0, 0);
} // namespace

DisassemblyPanel::DisassemblyPanel(DebugTarget& target, QWidget* parent)
    : QWidget(parent), target(target) {
    addressField = new QLineEdit(this);
    addressField->setObjectName(QStringLiteral("disassemblyAddress"));
    addressField->setPlaceholderText(QStringLiteral("Go to address, label or register"));
    connect(addressField, &QLineEdit::returnPressed, this, &DisassemblyPanel::GoToTyped);

    lines = new QTableWidget(this);
    lines->setObjectName(QStringLiteral("disassembly"));
    lines->setColumnCount(columnCount);
    lines->setHorizontalHeaderLabels({QString(), QStringLiteral("Address"), QStringLiteral("Label"),
                                      QStringLiteral("Bytes"), QStringLiteral("Instruction")});
    lines->verticalHeader()->hide();
    lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // RowCount divides the view's height by this size, so rows must keep it for the count to fit.
    lines->verticalHeader()->setDefaultSectionSize(lines->fontMetrics().height() + 4);
    // The table has no rows beyond the view, so its own bar would have nothing to scroll; the
    // separate bar below spans the whole address space.
    lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines->setSelectionMode(QAbstractItemView::SingleSelection);
    lines->setShowGrid(false);
    lines->setWordWrap(false);
    lines->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = lines->fontMetrics();
    // Set before the column widths, since a larger minimum from the style would widen the narrow
    // mark column.
    lines->horizontalHeader()->setMinimumSectionSize(metrics.horizontalAdvance(QLatin1Char('0')) *
                                                     2);
    lines->setColumnWidth(markColumn, metrics.horizontalAdvance(QStringLiteral("00")) + 6);
    lines->setColumnWidth(addressColumn,
                          std::max(metrics.horizontalAdvance(QStringLiteral("00000")),
                                   lines->horizontalHeader()->fontMetrics().horizontalAdvance(
                                       QStringLiteral("Address"))) +
                              12);
    lines->setColumnWidth(labelColumn, metrics.horizontalAdvance(QStringLiteral("00000000")) + 8);
    lines->setColumnWidth(bytesColumn,
                          metrics.horizontalAdvance(QStringLiteral("00 00 00 00")) + 12);
    lines->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lines, &QTableWidget::cellClicked, this, &DisassemblyPanel::Clicked);
    connect(lines, &QTableWidget::customContextMenuRequested, this, &DisassemblyPanel::ShowMenu);

    scrollBar = new QScrollBar(Qt::Vertical, this);
    // One step per address, 0 to 65535, so the value converts to a 16-bit top without loss.
    scrollBar->setRange(0, 0xFFFF);
    scrollBar->setPageStep(64);
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        top = uint16_t(value);
        Fill();
    });
    // Key presses arrive at the table itself, but wheel and resize events at its viewport, so both
    // are watched.
    lines->installEventFilter(this);
    lines->viewport()->installEventFilter(this);

    auto* listing = new QHBoxLayout;
    listing->setSpacing(0);
    listing->addWidget(lines, 1);
    listing->addWidget(scrollBar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(addressField);
    layout->addLayout(listing, 1);
}

int DisassemblyPanel::RowCount() const {
    const int height = lines->viewport()->height();
    // A view 300 pixels high with rows of 20 gives 15 rows. The lower bound keeps the listing
    // usable before the panel has been laid out, the upper one limits the decoding done per Fill.
    return std::clamp(height / lines->verticalHeader()->defaultSectionSize(), 8, 200);
}

void DisassemblyPanel::Refresh(bool newStop) {
    // When the machine is stopped and this is no new stop, top is left alone, so a redraw does not
    // undo the user's scrolling.
    if (newStop || !target.Stopped()) FollowPc();
    Fill();
}

void DisassemblyPanel::ShowAddress(uint16_t address) {
    top = address;
    Fill();
}

std::optional<uint16_t> DisassemblyPanel::Cursor() const {
    const int row = lines->currentRow();
    // A row can stay current after its selection is cleared, and that does not count as a cursor.
    // The size check covers the time before the first Fill, when addresses is empty.
    if (row < 0 || size_t(row) >= addresses.size() || lines->selectedItems().isEmpty())
        return std::nullopt;
    return addresses[size_t(row)];
}

void DisassemblyPanel::FollowPc() {
    const uint16_t pc = target.Register(RegisterId::PC);
    // This searches the addresses of the last Fill, so PC counts as in view only if a listed line
    // starts exactly there. With 20 rows, PC in rows 0 to 17 leaves the listing still; in row 18
    // or 19 it moves.
    const auto shown = std::find(addresses.begin(), addresses.end(), pc);
    // In view with a line to spare below: leave the listing where it is.
    if (shown != addresses.end() && shown + 2 < addresses.end()) return;
    // Starting two instructions back leaves some context above the line at PC.
    top = InstructionBefore(InstructionBefore(pc, target), target);
}

void DisassemblyPanel::Fill() {
    const int rows = RowCount();
    // The loop below takes one entry per row, so the result must hold at least that many lines.
    const std::vector<CodeLine> code =
        CodeLinesFrom(top, size_t(rows), target, &target.Session().labels);
    const uint16_t pc = target.Register(RegisterId::PC);
    const BreakpointSet& breakpoints = target.Session().breakpoints;
    const LabelTable& labels = target.Session().labels;
    lines->setRowCount(rows);
    addresses.resize(size_t(rows));
    // Items are made the first time a cell is needed and reused by later fills.
    auto cell = [this](int row, int column) {
        QTableWidgetItem* item = lines->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            lines->setItem(row, column, item);
        }
        return item;
    };
    for (int row = 0; row < rows; ++row) {
        const CodeLine& line = code[size_t(row)];
        addresses[size_t(row)] = line.address;
        QString bytes;
        // The address wraps at 16 bits: a two-byte instruction at 0xFFFF shows the bytes at 0xFFFF
        // and 0x0000.
        for (uint8_t i = 0; i < line.instruction.length; ++i)
            bytes += (i ? QStringLiteral(" ") : QString()) +
                     HexText(target.Peek(uint16_t(line.address + i)), 2);
        const Breakpoint* breakpoint = breakpoints.ExecutionAt(line.address);
        const std::string_view label = labels.Find(line.address);
        // A filled circle marks an enabled breakpoint, a hollow one a disabled breakpoint.
        cell(row, markColumn)
            ->setText(breakpoint ? (breakpoint->enabled ? QStringLiteral("\u25CF")
                                                        : QStringLiteral("\u25CB"))
                                 : QString());
        cell(row, markColumn)->setForeground(breakpointColour);
        cell(row, addressColumn)->setText(HexText(line.address, 4));
        cell(row, labelColumn)->setText(QString::fromUtf8(label.data(), qsizetype(label.size())));
        cell(row, bytesColumn)->setText(bytes);
        cell(row, textColumn)
            ->setText(QString::fromLatin1(line.instruction.text, qsizetype(line.instruction.size)));
        // The background is set on every row, not just the one at PC, because reused cells would
        // otherwise keep the highlight from an earlier fill.
        const bool atPc = line.address == pc;
        for (int column = 0; column < columnCount; ++column)
            cell(row, column)->setBackground(atPc ? QBrush(pcBackground) : QBrush());
    }
    // Without the blocker, moving the bar would fire valueChanged, whose handler calls Fill again.
    const QSignalBlocker blocker(scrollBar);
    scrollBar->setValue(top);
}

void DisassemblyPanel::ScrollLines(int count) {
    // Going down by 3 decodes 4 lines and makes the last, code[3], the new top. Labels are not
    // needed for that, so none are passed. Going up steps back one instruction at a time, and a
    // count of 0 just redraws.
    if (count > 0) {
        const std::vector<CodeLine> code = CodeLinesFrom(top, size_t(count) + 1, target, nullptr);
        top = code[size_t(count)].address;
    } else {
        for (int i = 0; i < -count; ++i)
            top = InstructionBefore(top, target);
    }
    Fill();
}

void DisassemblyPanel::GoToTyped() {
    uint16_t address = 0;
    std::string error;
    // Text that cannot be evaluated leaves the listing where it is, turns the field red and puts
    // the reason in its tooltip; the next valid entry clears both.
    if (!EvaluateAddress(addressField->text().toStdString(), target, &target.Session().labels,
                         address, error)) {
        addressField->setToolTip(QString::fromStdString(error));
        addressField->setStyleSheet(QStringLiteral("QLineEdit { color: #C00000; }"));
        return;
    }
    addressField->setToolTip(QString());
    addressField->setStyleSheet(QString());
    ShowAddress(address);
}

void DisassemblyPanel::Clicked(int row, int column) {
    // Only the mark column toggles; a click elsewhere just selects the row.
    if (column != markColumn || size_t(row) >= addresses.size()) return;
    target.Session().breakpoints.ToggleExecution(addresses[size_t(row)]);
    Fill();
    emit BreakpointsChanged();
}

void DisassemblyPanel::ShowMenu(const QPoint& position) {
    const int row = lines->rowAt(position.y());
    if (row < 0 || size_t(row) >= addresses.size()) return;
    const uint16_t address = addresses[size_t(row)];
    QMenu menu(this);
    QAction* runTo = menu.addAction(QStringLiteral("Run to Here"));
    runTo->setEnabled(target.Stopped());
    QAction* toggle = menu.addAction(QStringLiteral("Toggle Breakpoint"));
    QAction* setPc = menu.addAction(QStringLiteral("Set PC Here"));
    setPc->setEnabled(target.Stopped());
    // Dismissing the menu returns null, which matches none of the actions below.
    const QAction* chosen = menu.exec(lines->viewport()->mapToGlobal(position));
    if (chosen == runTo) {
        emit RunTo(address);
    } else if (chosen == toggle) {
        Clicked(row, markColumn);
    } else if (chosen == setPc && target.Stopped()) {
        // Stopped is tested again before this write because the machine may have started running
        // while the menu was open.
        target.SetRegister(RegisterId::PC, address);
        Fill();
        emit Edited();
    }
}

bool DisassemblyPanel::eventFilter(QObject* watched, QEvent* event) {
    // A new height changes how many rows fit, so the listing is filled again; the event itself
    // still goes on to the table.
    if (watched == lines->viewport() && event->type() == QEvent::Resize) {
        Fill();
    } else if (watched == lines->viewport() && event->type() == QEvent::Wheel) {
        // A usual wheel notch of 120 gives 3 lines. Turning the wheel away gives a positive delta
        // and must lower the address, hence the minus sign. The event is consumed so that the
        // table does not scroll too.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;
        if (steps) ScrollLines(-steps);
        return true;
    } else if (watched == lines && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = lines->currentRow();
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            // A page is one row less than the view, so a line stays visible as a guide: 20 rows
            // move by 19 instructions.
            ScrollLines(key == Qt::Key_PageDown ? RowCount() - 1 : 1 - RowCount());
            return true;
        }
        // At the top or bottom row an arrow key scrolls the listing by one instruction while the
        // current row stays put. Anywhere between, the key goes on to the table, which moves its
        // own cursor.
        if ((key == Qt::Key_Up && row <= 0) || (key == Qt::Key_Down && row >= RowCount() - 1)) {
            ScrollLines(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
