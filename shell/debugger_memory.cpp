/*
 * Shows memory as a table whose cells are read from the target whenever the view asks for them, so
 * no copy of the bytes is kept. MemoryModel holds just the chosen source and maps row and column
 * to an offset in it, row times 16 plus column. MemoryPanel puts a view on the model and adds the
 * choice of source, the address field and the search, all of which work in offsets of the source
 * shown. An edit goes through setData to the target, then redraws the table and emits Edited,
 * which the panel passes on.
 */
#include "shell/debugger_memory.h"

#include "debugger/address_text.h"
#include "debugger/byte_search.h"
#include "debugger/debug_target.h"
#include "shell/debugger_text.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The Spectrum's character set where it is printable: ASCII, with its pound and copyright.
QChar SpectrumCharacter(uint8_t byte) {
    // These two codes are tested first because 0x60 lies inside the plain ASCII range below and
    // would otherwise show as a backtick.
    if (byte == 0x60) return QChar(0x00A3);
    if (byte == 0x7F) return QChar(0x00A9);
    if (byte >= 0x20 && byte < 0x7F) return QChar(byte);
    return QLatin1Char('.');
}

} // namespace

MemoryModel::MemoryModel(DebugTarget& target, QObject* parent)
    : QAbstractTableModel(parent), target(target) {}

void MemoryModel::SetSource(int bank) {
    // A full reset is needed because the number of rows can change, from 4096 for the whole
    // address space to 1024 for a bank. The view loses its current cell by it.
    beginResetModel();
    source = bank;
    endResetModel();
}

uint8_t MemoryModel::Read(uint32_t offset) const {
    // The offset must be below Size(); the conversion to 16 bits would wrap a larger one.
    return source < 0 ? target.Peek(uint16_t(offset)) : target.PeekBank(source, uint16_t(offset));
}

void MemoryModel::Refresh() {
    // Announcing changed data instead of a reset keeps the user's selection and scroll position.
    emit dataChanged(index(0, 0), index(rowCount() - 1, textColumn));
}

int MemoryModel::rowCount(const QModelIndex& parent) const {
    // In a flat table the cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(Size() / 16);
}

int MemoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : textColumn + 1;
}

QVariant MemoryModel::data(const QModelIndex& index, int role) const {
    // The edit role gets the same hex text as the display, so an editor opens on the byte's
    // current value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const uint32_t row = uint32_t(index.row()) * 16;
    if (index.column() == textColumn) {
        if (role != Qt::DisplayRole) return {};
        QString text;
        for (uint32_t i = 0; i < 16; ++i)
            text += SpectrumCharacter(Read(row + i));
        return text;
    }
    return HexText(Read(row + uint32_t(index.column())), 2);
}

QVariant MemoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers give the offset of the row's first byte: row 18 is 0x0120.
    if (orientation == Qt::Vertical) return HexText(uint32_t(section) * 16, 4);
    return section == textColumn ? QStringLiteral("Text") : HexText(uint32_t(section), 1);
}

Qt::ItemFlags MemoryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < textColumn && target.Stopped())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool MemoryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The flags already refuse editing while the machine runs, but it may have started after the
    // editor was opened, so the state is checked again here.
    if (role != Qt::EditRole || !index.isValid() || index.column() >= textColumn ||
        !target.Stopped())
        return false;
    bool ok = false;
    const QString text = value.toString().trimmed();
    const uint32_t byte = text.toUInt(&ok, 16);
    // One or two hex digits are accepted, so "5" and "3e" pass. "100" is too large, and "003" is
    // refused for its length although its value would fit. Returning false leaves memory as it
    // was.
    if (!ok || byte > 0xFF || text.size() > 2) return false;
    const uint32_t offset = uint32_t(index.row()) * 16 + uint32_t(index.column());
    if (source < 0)
        target.Poke(uint16_t(offset), uint8_t(byte));
    else
        target.PokeBank(source, uint16_t(offset), uint8_t(byte));
    // A byte seen through the processor may sit in other rows' banks too; show all afresh.
    Refresh();
    emit Edited();
    return true;
}

MemoryPanel::MemoryPanel(DebugTarget& target, QWidget* parent) : QWidget(parent), target(target) {
    model = new MemoryModel(target, this);
    connect(model, &MemoryModel::Edited, this, &MemoryPanel::Edited);

    sourceChoice = new QComboBox(this);
    sourceChoice->setObjectName(QStringLiteral("memorySource"));
    // Must follow the creation of both the model and the box, since it reads the model's source to
    // choose the entry.
    FillSources();
    // This signal comes only from a choice by the user, so FillSources can rebuild the box without
    // resetting the model. The item's data is the bank, or -1 for memory as paged.
    connect(sourceChoice, &QComboBox::activated, this,
            [this](int index) { model->SetSource(sourceChoice->itemData(index).toInt()); });
    addressField = new QLineEdit(this);
    addressField->setObjectName(QStringLiteral("memoryAddress"));
    addressField->setPlaceholderText(QStringLiteral("Go to address"));
    connect(addressField, &QLineEdit::returnPressed, this, &MemoryPanel::GoToTyped);
    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("memorySearch"));
    searchField->setPlaceholderText(QStringLiteral("Find bytes: 3E 10 CD or \"text\""));
    connect(searchField, &QLineEdit::returnPressed, this, &MemoryPanel::FindNext);
    auto* findButton = new QPushButton(QStringLiteral("Find Next"), this);
    findButton->setAutoDefault(false);
    connect(findButton, &QPushButton::clicked, this, &MemoryPanel::FindNext);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("memory"));
    table->setModel(model);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->verticalHeader()->setFont(table->font());
    // Three digits' width for two leaves a gap between neighbouring bytes.
    const int byteWidth = table->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4;
    table->horizontalHeader()->setMinimumSectionSize(byteWidth);
    table->horizontalHeader()->setFont(table->font());
    for (int column = 0; column < MemoryModel::textColumn; ++column) {
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, byteWidth);
    }
    table->horizontalHeader()->setStretchLastSection(true);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("memoryMessage"));

    auto* top = new QHBoxLayout;
    top->addWidget(sourceChoice);
    top->addWidget(addressField, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(searchField, 1);
    search->addWidget(findButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(search);
    layout->addWidget(message);
}

void MemoryPanel::FillSources() {
    // The two lists run in parallel: the text at an index belongs to the bank at that index.
    QStringList texts{QStringLiteral("Memory as paged")};
    QList<int> banks{-1};
    for (int bank : target.Banks()) {
        QString text = QString::fromStdString(BankName(bank));
        // Each of the four 16K slots is compared, so a bank paged in at both 0x8000 and 0xC000 is
        // marked with both addresses.
        for (uint32_t slot = 0; slot < 4; ++slot)
            if (target.BankAt(uint16_t(slot * 0x4000)) == bank)
                text += QStringLiteral(" (at %1)").arg(HexText(slot * 0x4000, 4));
        texts << text;
        banks << bank;
    }
    // Every Refresh comes through here, so the box is rebuilt only when a text differs, as after a
    // paging change. Rebuilding each time would disturb the list while the user has it open.
    bool same = sourceChoice->count() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i)
        same = sourceChoice->itemText(i) == texts[i];
    if (same) return;
    const int shown = model->Source();
    sourceChoice->clear();
    for (int i = 0; i < texts.size(); ++i)
        sourceChoice->addItem(texts[i], banks[i]);
    const int index = sourceChoice->findData(shown);
    // If the bank shown is no longer offered, the model falls back to memory as paged, and the box
    // to its first entry to match.
    if (index < 0) model->SetSource(-1);
    sourceChoice->setCurrentIndex(index < 0 ? 0 : index);
}

void MemoryPanel::Refresh() {
    // The sources come first because this step may change the model's source, and with it the
    // number of rows announced as changed.
    FillSources();
    model->Refresh();
}

void MemoryPanel::ShowOffset(uint32_t offset) {
    // Offset 0x123 is row 18, column 3.
    const QModelIndex index = model->index(int(offset / 16), int(offset % 16));
    table->setCurrentIndex(index);
    table->scrollTo(index, QAbstractItemView::PositionAtTop);
}

uint32_t MemoryPanel::SelectedOffset() const {
    const QModelIndex index = table->currentIndex();
    if (!index.isValid()) return 0;
    // The character column is column 16, so it is counted as the last byte of its row; with no
    // current cell the offset is 0.
    return uint32_t(index.row()) * 16 + uint32_t(std::min(index.column(), 15));
}

void MemoryPanel::GoToTyped() {
    uint16_t address = 0;
    std::string error;
    if (!EvaluateAddress(addressField->text().toStdString(), target, &target.Session().labels,
                         address, error)) {
        message->setText(QString::fromStdString(error));
        return;
    }
    message->clear();
    // The remainder places a processor address within a bank: 0xC010 becomes 0x0010. With memory
    // as paged, the size is 0x10000 and the address stays as it is.
    ShowOffset(address % model->Size());
}

void MemoryPanel::FindNext() {
    std::vector<uint8_t> pattern;
    std::string error;
    if (!ParseByteString(searchField->text().toStdString(), pattern, error)) {
        message->setText(QString::fromStdString(error));
        return;
    }
    // Starting one past the selected byte makes repeated searches move on. With nothing selected
    // the search starts at 0, so a match there is not passed over. If the last byte is selected,
    // the start equals the size.
    const uint32_t start = table->currentIndex().isValid() ? SelectedOffset() + 1 : 0;
    // Reading through the model searches the source now shown, be it a bank or memory as paged.
    const std::optional<uint32_t> found = FindBytes(
        [this](uint32_t offset) { return model->Read(offset); }, model->Size(), start, pattern);
    if (!found) {
        message->setText(QStringLiteral("Not found"));
        return;
    }
    message->setText(QStringLiteral("Found at %1").arg(HexText(*found, 4)));
    // This also selects the match's first byte, which is where the next search continues from.
    ShowOffset(*found);
}
