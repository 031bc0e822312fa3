/*
 * Shows the machine's state as a form of captioned, read-only text rows. Refresh takes one
 * MachineInfo from the target and rewrites every row from it, apart from the frame number and the
 * current T-state, which it asks the target for directly. The rows are built once by AddRow, whose
 * object names are also the keys by which Shown finds a row's text.
 */
#include "shell/debugger_machine.h"

#include "debugger/debug_target.h"
#include "shell/debugger_text.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>

namespace {
// Indexed by the three-bit colour number, where 1 adds blue, 2 red and 4 green: 6 is red with
// green, so yellow.
const char* const colourNames[8] = {"black", "blue", "red",    "magenta",
                                    "green", "cyan", "yellow", "white"};
// Refresh indexes this with the beam area converted to int, so the order must follow that
// enumeration's values.
const char* const areaNames[3] = {"picture", "border", "not shown"};
} // namespace

MachinePanel::MachinePanel(DebugTarget& target, QWidget* parent) : QWidget(parent), target(target) {
    auto* form = new QFormLayout(this);
    model = AddRow(form, QStringLiteral("Model"), "model");
    frame = AddRow(form, QStringLiteral("Frame"), "frame");
    tstate = AddRow(form, QStringLiteral("T-state"), "tstate");
    beam = AddRow(form, QStringLiteral("Beam"), "beam");
    border = AddRow(form, QStringLiteral("Border"), "border");
    paging = AddRow(form, QStringLiteral("Paging"), "paging");
    ay = AddRow(form, QStringLiteral("AY"), "ay");
    tape = AddRow(form, QStringLiteral("Tape"), "tape");
}

QLabel* MachinePanel::AddRow(QFormLayout* form, const QString& caption, const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lets the user select a value with the mouse and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    form->addRow(caption, label);
    return label;
}

QString MachinePanel::Shown(const char* row) const {
    // An unknown row name gives an empty string instead of failing, so it looks the same as a row
    // without text.
    const auto* label = findChild<QLabel*>(QString::fromLatin1(row));
    return label ? label->text() : QString();
}

void MachinePanel::Refresh() {
    const MachineInfo info = target.Info();
    model->setText(QString::fromStdString(info.model));
    frame->setText(QString::number(target.FrameNumber()));
    tstate->setText(QStringLiteral("%1 of %2").arg(target.FrameTstate()).arg(info.tstatesPerFrame));
    beam->setText(QStringLiteral("line %1, T-state %2 in the line (%3)")
                      .arg(info.beamLine)
                      .arg(info.beamLineTstate)
                      .arg(QLatin1String(areaNames[int(info.beamArea)])));
    // The mask keeps the index within the eight names: 0x0A is shown as "2 red".
    border->setText(QStringLiteral("%1 %2")
                        .arg(info.border & 7)
                        .arg(QLatin1String(colourNames[info.border & 7])));
    // A model can have neither port, one or both; the entries present are joined with commas, and
    // an empty list reads "none".
    QStringList ports;
    if (info.hasPort7FFD) ports << QStringLiteral("0x7FFD = %1").arg(HexText(info.port7FFD, 2));
    if (info.hasPort1FFD) ports << QStringLiteral("0x1FFD = %1").arg(HexText(info.port1FFD, 2));
    paging->setText(ports.isEmpty() ? QStringLiteral("none") : ports.join(QStringLiteral(", ")));
    if (info.hasAY) {
        QString registers;
        // The sixteen registers go in two lines of eight: a line break comes before register 8, a
        // space before the others and nothing before register 0.
        for (int i = 0; i < 16; ++i)
            registers += (i == 8 ? QStringLiteral("\n")
                          : i    ? QStringLiteral(" ")
                                 : QString()) +
                         HexText(info.ayRegisters[size_t(i)], 2);
        ay->setText(registers + QStringLiteral("\nselected R%1").arg(info.aySelected));
    } else {
        ay->setText(QStringLiteral("none"));
    }
    // Blocks count from 0 inside and from 1 on screen, so block 0 of 5 on a stopped tape reads
    // "block 1 of 5, stopped". A position, when there is one, goes between the total and the
    // state.
    if (!info.tapeInserted)
        tape->setText(QStringLiteral("no tape"));
    else
        tape->setText(
            QStringLiteral("block %1 of %2%3, %4")
                .arg(info.tapeBlock + 1)
                .arg(info.tapeBlocks)
                .arg(info.tapePosition.empty()
                         ? QString()
                         : QStringLiteral(", ") + QString::fromStdString(info.tapePosition))
                .arg(info.tapePlaying ? QStringLiteral("playing") : QStringLiteral("stopped")));
}
