/*
 * Edits a breakpoint through a form of widgets and hands back a checked copy. The constructor
 * fills the widgets from the given breakpoint, and a change of kind shows only the rows that kind
 * uses. OK goes through accept to Take, which reads the fields into a local copy, resolving
 * addresses and port numbers through ReadAddress and parsing the condition against the session's
 * labels. The stored result is replaced only when all of that succeeds; otherwise the problem
 * label says what failed and the dialog stays open.
 */
#include "shell/breakpoint_dialog.h"

#include "debugger/address_text.h"
#include "debugger/debug_target.h"
#include "shell/debugger_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The position in this list is cast to BreakKind and back, so the order has to follow the
// enumerators of BreakKind.
const char* const kindNames[] = {"Execute",    "Memory read", "Memory write",
                                 "Port input", "Port output", "Interrupt accepted"};
} // namespace

BreakpointDialog::BreakpointDialog(DebugTarget& target, const Breakpoint& shown, QWidget* parent)
    : QDialog(parent), target(target), result(shown) {
    // An id of 0 marks a breakpoint that has not been given one yet, hence the other title.
    setWindowTitle(shown.id ? QStringLiteral("Breakpoint %1").arg(shown.id)
                            : QStringLiteral("New Breakpoint"));
    kind = new QComboBox(this);
    kind->setObjectName(QStringLiteral("kind"));
    for (const char* name : kindNames)
        kind->addItem(QString::fromLatin1(name));
    kind->setCurrentIndex(int(shown.kind));
    auto field = [this](const char* name, const QString& text, const QString& hint) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(hint);
        return edit;
    };
    // A single address is stored as a range with equal ends. The To field is then left blank,
    // which Take reads back as the same address.
    const bool range = shown.last != shown.first;
    from = field("from", QStringLiteral("0x") + HexText(shown.first, 4),
                 QStringLiteral("address or label"));
    to = field("to", range ? QStringLiteral("0x") + HexText(shown.last, 4) : QString(),
               QStringLiteral("the same address"));
    portMask = field("portMask", QStringLiteral("0x") + HexText(shown.portMask, 4),
                     QStringLiteral("0xFFFF"));
    portValue = field("portValue", QStringLiteral("0x") + HexText(shown.portValue, 4), QString());
    condition = field(
        "condition",
        QString::fromUtf8(shown.condition.Text().data(), qsizetype(shown.condition.Text().size())),
        QStringLiteral("A == 0x10 && (HL) != 0"));
    condition->setToolTip(QStringLiteral(
        "Registers (A, HL, IX, SP, A' ...), flags (ZF, CF, ...), numbers (16, 0x10, $10, #10, "
        "10h),\n(address) for a byte and W(address) for a word, labels,\n"
        "== != < <= > >=, && || !, + - & | ^ ~ and parentheses"));
    // Each item carries its bank number as data, with -1 for any bank, because the position in the
    // list need not equal the number.
    bank = new QComboBox(this);
    bank->setObjectName(QStringLiteral("bank"));
    bank->addItem(QStringLiteral("Any bank"), -1);
    for (int number : target.Banks())
        bank->addItem(QString::fromStdString(BankName(number)), number);
    // findData gives -1 for a bank this machine does not offer; the maximum turns that into index
    // 0, "Any bank".
    bank->setCurrentIndex(std::max(0, bank->findData(shown.bank)));
    hitCount = new QSpinBox(this);
    hitCount->setObjectName(QStringLiteral("hitCount"));
    hitCount->setRange(0, 1000000000);
    // The limit is applied while the count is still unsigned: 3000000000 would not fit an int, and
    // is shown as 1000000000.
    hitCount->setValue(int(std::min<uint32_t>(shown.hitCount, 1000000000)));
    // Qt shows this text in place of the minimum, so a count of 0 reads as "the first".
    hitCount->setSpecialValueText(QStringLiteral("the first"));
    logOnly = new QCheckBox(QStringLiteral("Only write a line to the log and go on"), this);
    logOnly->setObjectName(QStringLiteral("logOnly"));
    logOnly->setChecked(shown.logOnly);
    problem = new QLabel(this);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setStyleSheet(QStringLiteral("QLabel { color: #C00000; }"));
    problem->setWordWrap(true);

    form = new QFormLayout;
    form->addRow(QStringLiteral("Kind"), kind);
    form->addRow(QStringLiteral("Address"), from);
    form->addRow(QStringLiteral("To"), to);
    form->addRow(QStringLiteral("Bank"), bank);
    form->addRow(QStringLiteral("Port mask"), portMask);
    form->addRow(QStringLiteral("Port value"), portValue);
    form->addRow(QStringLiteral("Condition"), condition);
    form->addRow(QStringLiteral("Acts from hit"), hitCount);
    form->addRow(QString(), logOnly);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BreakpointDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BreakpointDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem);
    layout->addWidget(buttons);
    connect(kind, &QComboBox::currentIndexChanged, this, &BreakpointDialog::ShowFieldsOfKind);
    // The kind was set before the signal was connected, so the rows have to be fitted to it once
    // by hand.
    ShowFieldsOfKind();
}

// Interrupt accepted is neither a memory nor a port kind, so it leaves only the condition, the hit
// count and the log choice. Hidden fields keep their text, and switching the kind back brings it
// up again.
void BreakpointDialog::ShowFieldsOfKind() {
    const BreakKind chosen = BreakKind(kind->currentIndex());
    const bool memory =
        chosen == BreakKind::Execute || chosen == BreakKind::Read || chosen == BreakKind::Write;
    const bool port = chosen == BreakKind::PortIn || chosen == BreakKind::PortOut;
    form->setRowVisible(from, memory);
    form->setRowVisible(to, memory);
    form->setRowVisible(bank, chosen == BreakKind::Execute);
    form->setRowVisible(portMask, port);
    form->setRowVisible(portValue, port);
    adjustSize();
}

// Evaluates the field's text as an address, labels included. On failure the message is prefixed
// with `what`, and the focus moves to the field so that it can be corrected at once.
bool BreakpointDialog::ReadAddress(QLineEdit* field, const QString& what, uint16_t& address) {
    std::string error;
    if (EvaluateAddress(field->text().toStdString(), target, &target.Session().labels, address,
                        error))
        return true;
    problem->setText(what + QStringLiteral(": ") + QString::fromStdString(error));
    field->setFocus();
    return false;
}

bool BreakpointDialog::Take() {
    // Starting from the current result keeps what the form does not read for the chosen kind, such
    // as the id, or the address range of a port breakpoint.
    Breakpoint taken = result;
    taken.kind = BreakKind(kind->currentIndex());
    const bool memory = taken.kind == BreakKind::Execute || taken.kind == BreakKind::Read ||
                        taken.kind == BreakKind::Write;
    const bool port = taken.kind == BreakKind::PortIn || taken.kind == BreakKind::PortOut;
    if (memory) {
        if (!ReadAddress(from, QStringLiteral("Address"), taken.first)) return false;
        // The end defaults to the start before To is looked at: 0x8000 with a blank To gives the
        // range 0x8000 to 0x8000.
        taken.last = taken.first;
        if (!to->text().trimmed().isEmpty() && !ReadAddress(to, QStringLiteral("To"), taken.last))
            return false;
    }
    // Mask and value go through the same evaluation as addresses. The first one that fails ends
    // the check, so its message is the one left standing.
    if (port && (!ReadAddress(portMask, QStringLiteral("Port mask"), taken.portMask) ||
                 !ReadAddress(portValue, QStringLiteral("Port value"), taken.portValue)))
        return false;
    // A bank applies to execution breakpoints only. For other kinds -1 is stored, whatever the
    // hidden list still has selected.
    taken.bank = taken.kind == BreakKind::Execute ? bank->currentData().toInt() : -1;
    std::string error;
    if (!ParseExpression(condition->text().toStdString(), &target.Session().labels, taken.condition,
                         error)) {
        problem->setText(QStringLiteral("Condition: ") + QString::fromStdString(error));
        condition->setFocus();
        return false;
    }
    taken.hitCount = uint32_t(hitCount->value());
    taken.logOnly = logOnly->isChecked();
    // Reached only when the fields read above were accepted, so a failed attempt leaves the
    // earlier result whole.
    result = std::move(taken);
    problem->clear();
    return true;
}

void BreakpointDialog::accept() {
    // Without the call to the base class the dialog stays open, with the problem showing.
    if (Take()) QDialog::accept();
}
