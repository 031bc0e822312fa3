/*
 * Shows a DebugTarget's registers as hex fields, flag boxes and interrupt controls, and writes the
 * user's changes back. A change goes from a widget's signal through Set, which stores it in the
 * target and emits Edited; after a successful write Set does not redraw, so the listener has to
 * call Refresh. Refresh is the way back: it reads the registers, marks in red what differs from
 * the values kept at the previous stop, and leaves the controls open to change only while the
 * target is stopped.
 */
#include "shell/debugger_registers.h"

#include "debugger/debug_target.h"
#include "shell/debugger_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
// Indexed by bit number within F, so the order must follow the register's layout: entry 6, Z,
// belongs to mask 0x40.
constexpr const char* flagNames[8] = {"C", "N", "P/V", "X", "H", "Y", "Z", "S"};
} // namespace

RegistersPanel::RegistersPanel(DebugTarget& target, QWidget* parent)
    : QWidget(parent), target(target) {
    using R = RegisterId;
    auto* grid = new QGridLayout;
    const R left[] = {R::AF, R::BC, R::DE, R::HL, R::IX, R::SP, R::I, R::MEMPTR};
    const R right[] = {R::AF2, R::BC2, R::DE2, R::HL2, R::IY, R::PC, R::R, R::Q};
    // A caption and its field take two grid columns: 0 and 1 on the left, 2 and 3 on the right.
    // Column 4 is empty and takes the spare width.
    for (int row = 0; row < 8; ++row) {
        AddField(grid, left[row], row, 0);
        AddField(grid, right[row], row, 2);
    }

    interruptMode = new QComboBox(this);
    interruptMode->setObjectName(QStringLiteral("IM"));
    interruptMode->addItems(
        {QStringLiteral("IM 0"), QStringLiteral("IM 1"), QStringLiteral("IM 2")});
    // Here activated, and clicked below, are emitted only for the user's own actions, so the
    // setCurrentIndex and setChecked calls in Refresh do not write back to the target.
    connect(interruptMode, &QComboBox::activated, this,
            [this](int mode) { Set(RegisterId::IM, uint16_t(mode)); });
    iff1 = new QCheckBox(QStringLiteral("IFF1"), this);
    iff1->setObjectName(QStringLiteral("IFF1"));
    iff2 = new QCheckBox(QStringLiteral("IFF2"), this);
    iff2->setObjectName(QStringLiteral("IFF2"));
    connect(iff1, &QCheckBox::clicked, this, [this](bool on) { Set(RegisterId::IFF1, on); });
    connect(iff2, &QCheckBox::clicked, this, [this](bool on) { Set(RegisterId::IFF2, on); });
    auto* interrupts = new QHBoxLayout;
    interrupts->addWidget(interruptMode);
    interrupts->addWidget(iff1);
    interrupts->addWidget(iff2);
    interrupts->addStretch();

    auto* flagBox = new QGroupBox(QStringLiteral("Flags"), this);
    auto* flagRow = new QHBoxLayout(flagBox);
    for (int bit = 7; bit >= 0; --bit) {
        auto* box = new QCheckBox(QString::fromLatin1(flagNames[bit]), flagBox);
        box->setObjectName(QStringLiteral("flag") + QString::fromLatin1(flagNames[bit]));
        flags[size_t(bit)] = box;
        flagRow->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, bit](bool on) {
            // AF is read at the click, so A and the other flags keep their present values: with AF
            // at 0x1200, turning bit 6 on stores 0x1240.
            const uint16_t af = this->target.Register(RegisterId::AF);
            Set(RegisterId::AF, uint16_t(on ? af | 1 << bit : af & ~(1 << bit)));
        });
    }
    flagRow->addStretch();

    grid->setColumnStretch(4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(interrupts);
    layout->addWidget(flagBox);
    layout->addStretch();
}

void RegistersPanel::AddField(QGridLayout* grid, RegisterId id, int row, int column) {
    const int bits = RegisterBits(id);
    auto* caption = new QLabel(
        QString::fromLatin1(RegisterName(id).data(), qsizetype(RegisterName(id).size())), this);
    auto* field = new QLineEdit(this);
    field->setObjectName(caption->text());
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // One hex digit for four bits: 16 bits give four digits, 8 bits give two. This also keeps the
    // cast to uint16_t in TakeField from losing anything.
    field->setMaxLength(bits / 4);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{1,%1}").arg(bits / 4)), field));
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    caption->setBuddy(field);
    grid->addWidget(caption, row, column);
    grid->addWidget(field, row, column + 1);
    fields[size_t(id)] = field;
    captions[size_t(id)] = caption;
    connect(field, &QLineEdit::editingFinished, this, [this, id] { TakeField(id); });
}

// Both Enter and loss of focus end an edit. Testing the modified mark, and clearing it before the
// write, stores one edit once and stores nothing when the focus merely passes through.
void RegistersPanel::TakeField(RegisterId id) {
    QLineEdit* field = fields[size_t(id)];
    if (!field->isModified()) return;
    field->setModified(false);
    bool ok = false;
    const uint32_t value = field->text().toUInt(&ok, 16);
    if (ok && target.Stopped())
        Set(id, uint16_t(value));
    else
        Refresh(false);
}

void RegistersPanel::Set(RegisterId id, uint16_t value) {
    // The machine may be running by the time a control's signal arrives; then nothing is written
    // and the controls go back to the target's values.
    if (!target.Stopped()) {
        Refresh(false);
        return;
    }
    target.SetRegister(id, value);
    emit Edited();
}

void RegistersPanel::Refresh(bool newStop) {
    const bool stopped = target.Stopped();
    const bool exact = target.ExactTiming();
    for (int i = 0; i < registerIdCount; ++i) {
        const RegisterId id = RegisterId(i);
        const uint16_t value = target.Register(id);
        // Only a new stop moves the comparison on, so red marks outlast plain refreshes. HL at
        // 0x4000 on one stop and 0x4001 on the next is marked.
        if (newStop) {
            changed[size_t(i)] = seenStop && value != atLastStop[size_t(i)];
            atLastStop[size_t(i)] = value;
        }
        QLineEdit* field = fields[size_t(i)];
        if (!field) continue;
        // While stopped, a field with the focus keeps its text, so a refresh does not wipe out
        // half-typed digits.
        if (!field->hasFocus() || !stopped) field->setText(HexText(value, RegisterBits(id) / 4));
        field->setReadOnly(!stopped);
        field->setStyleSheet(changed[size_t(i)] ? QStringLiteral("QLineEdit { color: #C00000; }")
                                                : QString());
    }
    seenStop = seenStop || newStop;
    for (RegisterId exactOnly : {RegisterId::MEMPTR, RegisterId::Q}) {
        fields[size_t(exactOnly)]->setVisible(exact);
        captions[size_t(exactOnly)]->setVisible(exact);
    }
    const uint16_t f = target.Register(RegisterId::AF) & 0xFF;
    for (int bit = 0; bit < 8; ++bit) {
        flags[size_t(bit)]->setChecked(f & 1 << bit);
        flags[size_t(bit)]->setEnabled(stopped);
    }
    const uint16_t mode = target.Register(RegisterId::IM);
    // Index -1 leaves the box blank for a mode it has no entry for.
    interruptMode->setCurrentIndex(mode <= 2 ? mode : -1);
    iff1->setChecked(target.Register(RegisterId::IFF1));
    iff2->setChecked(target.Register(RegisterId::IFF2));
    for (QWidget* control : {static_cast<QWidget*>(interruptMode), static_cast<QWidget*>(iff1),
                             static_cast<QWidget*>(iff2)})
        control->setEnabled(stopped);
}
