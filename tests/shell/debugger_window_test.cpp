// The debugger window against a machine of the test's own: the commands and their states, the
// registers edited, the disassembly listing, following PC and toggling breakpoints, memory by
// address and by bank with editing and search, the stack's return addresses, the machine's
// facts, the breakpoint and watch lists, the log and label files.
#include "fake_debug_target.h"
#include "shell/breakpoint_dialog.h"
#include "shell/debugger_breakpoints.h"
#include "shell/debugger_disassembly.h"
#include "shell/debugger_machine.h"
#include "shell/debugger_memory.h"
#include "shell/debugger_registers.h"
#include "shell/debugger_stack.h"
#include "shell/debugger_watches.h"
#include "shell/debugger_window.h"
#include "shell_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using R = RegisterId;

// LD A,0x10 / LD HL,0x4000 / CALL 0x9000 / JR main   at main (0x8000)
void PutProgram(FakeDebugTarget& target) {
    // The lines start at 0x8000, 0x8002, 0x8005 and 0x8008, which the tests use as fixed
    // addresses. JR counts from the byte after it, 0x800A, and F6 is -10, so it leads back to
    // 0x8000.
    target.Put(0x8000, {0x3E, 0x10, 0x21, 0x00, 0x40, 0xCD, 0x00, 0x90, 0x18, 0xF6});
    target.session.labels.Add("main", 0x8000);
    target.session.labels.Add("print", 0x9000);
    // Registers are written straight into the array, so the setup adds nothing to the recorded
    // commands that the tests compare.
    target.registers[size_t(R::PC)] = 0x8000;
    // StackAndMachine and LabelFiles put their return address at this SP.
    target.registers[size_t(R::SP)] = 0xFF00;
}

// Needs an item in each cell of the row, since QTableWidget::item returns null for a cell that was
// never filled.
QStringList Row(QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

// Answers the next modal dialog with what the function does to it.
template <typename Dialog> void AnswerDialog(std::function<void(Dialog&)> answer) {
    // Call this before the command that opens the dialog. That command blocks in the dialog's own
    // event loop, and the zero timer fires there. The function is captured by copy because this
    // call has returned by then. It has to close the dialog itself, or the command never comes
    // back.
    QTimer::singleShot(0, [answer] {
        // The cast gives null when no modal dialog is up or when it is of another type. QVERIFY
        // then leaves just this lambda, not the test that armed it.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(*dialog);
    });
}

} // namespace

// Qt Test runs each private slot as a test. Each one makes its own target and then its own window,
// so no state passes between tests, and the target, declared first, outlives the window that
// refers to it.
class DebuggerWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void CommandsActAndFollowTheMachine() {
        FakeDebugTarget target;
        PutProgram(target);
        DebuggerWindow window(target);
        // The fake starts out stopped, so Break has nothing to do and Continue is offered.
        QVERIFY(!window.Action("break")->isEnabled());
        QVERIFY(window.Action("continue")->isEnabled());
        QVERIFY2(!window.Action("stepBack")->isEnabled(), "nothing recorded to go back to");
        QCOMPARE(window.StatusText(), QStringLiteral("Stopped: Break"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Mirelt Debugger - Stopped: Break"));

        // PC moves from 0x8000 over the two bytes of LD A,0x10. The register field, status text
        // and T-state change without a Refresh from the test, so the command itself updates the
        // views.
        window.Action("stepInto")->trigger();
        QCOMPARE(target.Register(R::PC), uint16_t(0x8002));
        QCOMPARE(window.Registers()->Field(R::PC)->text(), QStringLiteral("8002"));
        QCOMPARE(window.StatusText(), QStringLiteral("Stopped: StepInto"));
        QCOMPARE(window.Machine()->Shown("tstate"), QStringLiteral("4 of 69888"));
        QTableWidget* lines = window.Disassembly()->Lines();
        // Addresses() runs parallel to the table's rows, so the position of 0x8002 in it is the
        // row number. The begin and end come from separate calls, which works only while
        // Addresses() returns a reference and not a copy.
        const int pcRow = int(std::find(window.Disassembly()->Addresses().begin(),
                                        window.Disassembly()->Addresses().end(), 0x8002) -
                              window.Disassembly()->Addresses().begin());
        // The line at PC stands out by its background. Comparing it with the next line keeps the
        // test free of any particular colour.
        QVERIFY(lines->item(pcRow, 1)->background() != lines->item(pcRow + 1, 1)->background());

        for (const char* name : {"stepOver", "stepOut", "stepFrame"})
            window.Action(name)->trigger();
        // Set directly in the target, so the window has to reread it before the two backward
        // commands can be used.
        target.canStepBack = true;
        window.RefreshAll();
        window.Action("stepBack")->trigger();
        window.Action("stepBackFrame")->trigger();
        // The whole list is compared, so it also shows that building the window and refreshing it
        // send no commands of their own.
        QCOMPARE(target.commands,
                 (std::vector<std::string>{"StepInto", "StepOver", "StepOut", "StepFrame",
                                           "StepBack", "StepBackFrame"}));

        // Run to Cursor takes the line selected.
        lines->selectRow(pcRow + 1);
        // The line below 0x8002 is 0x8005, as LD HL,0x4000 takes three bytes. The fake records
        // addresses in decimal, and 0x8005 is 32773.
        window.Action("runToCursor")->trigger();
        QCOMPARE(target.commands.back(), std::string("RunTo 32773"));

        window.Action("continue")->trigger();
        QCOMPARE(window.StatusText(), QStringLiteral("Running"));
        QVERIFY(window.Action("break")->isEnabled());
        // Break and the commands that move the machine exchange their states: what needs a stopped
        // machine is off until Break is used.
        for (const char* name : {"continue", "stepInto", "stepOver", "stepOut", "runToCursor",
                                 "stepFrame", "stepBack", "stepBackFrame"})
            QVERIFY2(!window.Action(name)->isEnabled(), name);
        QVERIFY(window.Registers()->Field(R::HL)->isReadOnly());
        // Flags are named by their bit in F, so 6 is Z. A check box has no read-only state as a
        // line edit has, so it is disabled instead.
        QVERIFY(!window.Registers()->Flag(6)->isEnabled());

        // While running, the views follow the machine.
        target.registers[size_t(R::PC)] = 0x9000;
        QTest::qWait(25);
        window.Refresh();
        QCOMPARE(window.Registers()->Field(R::PC)->text(), QStringLiteral("9000"));
        // 0x9000 lies far beyond the ten bytes of the program, so it is listed only if the listing
        // has moved with PC.
        QVERIFY(std::count(window.Disassembly()->Addresses().begin(),
                           window.Disassembly()->Addresses().end(), 0x9000));
        window.Action("break")->trigger();
        QVERIFY(!window.Registers()->Field(R::HL)->isReadOnly());
    }

    void RegistersAreEditedWhileStopped() {
        FakeDebugTarget target;
        // A is 0x10 and all flags are clear, the base from which the flag clicks below are worked
        // out.
        target.registers[size_t(R::AF)] = 0x1000;
        target.registers[size_t(R::HL)] = 0x1234;
        DebuggerWindow window(target);
        RegistersPanel* registers = window.Registers();

        QLineEdit* hl = registers->Field(R::HL);
        hl->setFocus();
        // Without the selection the typed digits would not replace the 1234 already shown. Return
        // then commits the edit.
        hl->selectAll();
        QTest::keyClicks(hl, "4000");
        QTest::keyClick(hl, Qt::Key_Return);
        QCOMPARE(target.Register(R::HL), uint16_t(0x4000));
        // The field reads hex while the fake records decimal: 4000 typed is 16384.
        QCOMPARE(target.commands.back(), std::string("SetRegister HL 16384"));

        // Each click flips one bit of F and must leave A alone: bit 6 adds 0x40 to give 0x1040,
        // bit 0 adds 0x01 to give 0x1041, and bit 6 again leaves 0x1001.
        registers->Flag(6)->click(); // Z
        QCOMPARE(target.Register(R::AF), uint16_t(0x1040));
        registers->Flag(0)->click(); // C
        QCOMPARE(target.Register(R::AF), uint16_t(0x1041));
        registers->Flag(6)->click();
        QCOMPARE(target.Register(R::AF), uint16_t(0x1001));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it by hand.
        registers->InterruptMode()->setCurrentIndex(2);
        emit registers->InterruptMode()->activated(2);
        QCOMPARE(target.Register(R::IM), uint16_t(2));
        registers->findChild<QCheckBox*>(QStringLiteral("IFF1"))->click();
        QCOMPARE(target.Register(R::IFF1), uint16_t(1));

        // MEMPTR and Q only where the machine keeps them.
        QVERIFY(registers->Field(R::MEMPTR)->isHidden());
        // isHidden is asked because it tells whether the field itself was hidden. isVisible would
        // also be false for every field of a window that is not on screen.
        target.exact = true;
        window.RefreshAll();
        QVERIFY(!registers->Field(R::MEMPTR)->isHidden() && !registers->Field(R::Q)->isHidden());

        // What a step changed is marked at the next stop.
        target.registers[size_t(R::DE)] = 0x5555;
        // The marks compare one stop with the stop before. DE has changed since the last one, so
        // it is coloured, while BC is not.
        target.Stop("StepInto");
        window.Refresh();
        QVERIFY(registers->Field(R::DE)->styleSheet().contains(QStringLiteral("color")));
        QVERIFY(!registers->Field(R::BC)->styleSheet().contains(QStringLiteral("color")));
        // Nothing changed between these two stops, so the mark on DE has to go again.
        target.Stop("StepInto");
        window.Refresh();
        QVERIFY(!registers->Field(R::DE)->styleSheet().contains(QStringLiteral("color")));
    }

    void DisassemblyListsFollowsAndSetsBreakpoints() {
        FakeDebugTarget target;
        PutProgram(target);
        DebuggerWindow window(target);
        DisassemblyPanel* code = window.Disassembly();
        QTableWidget* lines = code->Lines();
        // The row of 0x8000 is the base for the rows below: at + 2 is the CALL and at + 3 the JR.
        const int at = int(std::find(code->Addresses().begin(), code->Addresses().end(), 0x8000) -
                           code->Addresses().begin());
        QVERIFY2(at >= 1 && at <= 3, "PC with a line or two before it");
        // The columns are breakpoint mark, address, label, bytes and instruction. Operands that
        // match a label show its name: 00 90 is 0x9000, low byte first, which is print.
        QCOMPARE(Row(lines, at), (QStringList{"", "8000", "main", "3E 10", "LD A,0x10"}));
        QCOMPARE(Row(lines, at + 2), (QStringList{"", "8005", "", "CD 00 90", "CALL print"}));
        QCOMPARE(Row(lines, at + 3), (QStringList{"", "8008", "", "18 F6", "JR main"}));

        // A click in the first column sets a breakpoint, a second one clears it.
        emit lines->cellClicked(at + 2, 0);
        // This points at the stored breakpoint, so it must not be used after the second click,
        // which removes that breakpoint.
        const Breakpoint* set = target.session.breakpoints.ExecutionAt(0x8005);
        QVERIFY(set);
        // A filled circle marks an enabled breakpoint and a hollow one, checked below, a disabled
        // one. The breakpoint list gains its entry from the same click.
        QCOMPARE(lines->item(at + 2, 0)->text(), QStringLiteral("\u25CF"));
        QCOMPARE(window.Breakpoints()->List()->topLevelItemCount(), 1);
        // Disabled in the session and not through a panel, so the listing learns of it only by the
        // refresh.
        target.session.breakpoints.SetEnabled(set->id, false);
        window.RefreshAll();
        QCOMPARE(lines->item(at + 2, 0)->text(), QStringLiteral("\u25CB"));
        // A click on a disabled breakpoint removes it; it does not enable it again.
        emit lines->cellClicked(at + 2, 0);
        QVERIFY(!target.session.breakpoints.ExecutionAt(0x8005));
        QCOMPARE(lines->item(at + 2, 0)->text(), QString());

        // Any address by expression; the wheel and keys scroll from there.
        code->AddressField()->setText(QStringLiteral("print"));
        // setText alone goes nowhere: the panel acts on returnPressed, which is emitted here in
        // place of the key.
        emit code->AddressField()->returnPressed();
        QCOMPARE(code->Top(), uint16_t(0x9000));
        // An expression that fails leaves the listing where it was and puts the reason in the
        // field's tooltip, with columns counted from 1.
        code->AddressField()->setText(QStringLiteral("nowhere"));
        emit code->AddressField()->returnPressed();
        QCOMPARE(code->Top(), uint16_t(0x9000));
        QCOMPARE(code->AddressField()->toolTip(),
                 QStringLiteral("Unknown name 'nowhere' at column 1"));
        lines->setFocus();
        // From the top row the Up key has no row left to move to, so it has to scroll the listing
        // by one instruction.
        lines->setCurrentCell(0, 4);
        QTest::keyClick(lines, Qt::Key_Up);
        QCOMPARE(code->Top(), uint16_t(0x8FFF)); // the zeroes before it are NOPs
        // An angle of -120 is one wheel notch towards the user and moves three lines. The memory
        // here is zero, one-byte NOPs, so the top goes from 0x8FFF to 0x9002. The event goes to
        // the viewport, where a scroll area receives its wheel events.
        QWheelEvent wheel(QPointF(5, 5), lines->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(lines->viewport(), &wheel);
        QCOMPARE(code->Top(), uint16_t(0x9002));

        // A new stop brings PC back into view; one already in view stays where it is.
        target.registers[size_t(R::PC)] = 0x8005;
        target.Stop("StepInto");
        window.Refresh();
        QVERIFY(std::count(code->Addresses().begin(), code->Addresses().end(), 0x8005));
        const uint16_t top = code->Top();
        // 0x8008 is the line right after 0x8005 and already listed, so the top must not change.
        // Without this rule the code would jump at each step.
        target.registers[size_t(R::PC)] = 0x8008;
        target.Stop("StepInto");
        window.Refresh();
        QCOMPARE(code->Top(), top);
    }

    void MemoryByAddressAndBankEditedAndSearched() {
        FakeDebugTarget target;
        target.Put(0x8000, {0x3E, 0x10, 0xCD});
        target.banks[7][0x0100] = 0xAB; // in no slot
        DebuggerWindow window(target);
        MemoryPanel* memory = window.Memory();
        MemoryModel* model = memory->Model();
        QComboBox* source = memory->SourceChoice();
        QCOMPARE(source->itemText(0), QStringLiteral("Memory as paged"));
        QCOMPARE(source->itemText(2), QStringLiteral("RAM 5 (at 4000)"));
        QCOMPARE(source->itemText(1), QStringLiteral("ROM 0 (at 0000)"));

        // A row holds 16 bytes, so the row is the address divided by 16 and the column its last
        // hex digit: 0x8001 is row 0x800, column 1.
        QCOMPARE(model->data(model->index(0x800, 1), Qt::DisplayRole).toString(),
                 QStringLiteral("10"));
        QCOMPARE(model->headerData(0x800, Qt::Vertical, Qt::DisplayRole).toString(),
                 QStringLiteral("8000"));
        // Cells take hex. 41 is stored at 0x8003, while 1FF does not fit a byte and is refused,
        // leaving 0x8004 as it was.
        QVERIFY(model->setData(model->index(0x800, 3), QStringLiteral("41"), Qt::EditRole));
        QVERIFY(!model->setData(model->index(0x800, 4), QStringLiteral("1FF"), Qt::EditRole));
        QCOMPARE(target.Peek(0x8003), uint8_t(0x41));
        // Bytes that are not printable show as dots: 3E is >, 10 and CD are dots, 41 is A, and the
        // untouched 00 is a dot.
        QCOMPARE(model->data(model->index(0x800, MemoryModel::textColumn), Qt::DisplayRole)
                     .toString()
                     .left(5),
                 QStringLiteral(">..A."));

        // A bank that is paged nowhere.
        target.paged[3] = 7;
        memory->Refresh();
        // The entries are looked up by their data, which for RAM 0 is the bank number, so the test
        // does not depend on their order.
        const int ram0 = source->findData(0);
        QCOMPARE(source->itemText(ram0), QStringLiteral("RAM 0"));
        target.banks[0][0x0010] = 0x77;
        source->setCurrentIndex(ram0);
        emit source->activated(ram0);
        // One bank is 16384 bytes, which makes 0x400 rows of 16. Rows now count from the start of
        // the bank, so row 1, column 0 is offset 0x0010.
        QCOMPARE(model->rowCount(), 0x400);
        QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("77"));
        // A single digit is accepted in a cell and stored as 0x05. The write goes to the bank
        // itself, although the machine cannot see it at any address.
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("5"), Qt::EditRole));
        QCOMPARE(target.banks[0][0x0011], uint8_t(0x05));

        // Search, from the byte selected on and round the end.
        source->setCurrentIndex(0);
        emit source->activated(0);
        // The search takes hex bytes in either case. 10 CD stands at 0x8001 and 0x8002, and the
        // hit becomes the current cell.
        memory->SearchField()->setText(QStringLiteral("10 cd"));
        memory->FindNext();
        QCOMPARE(memory->Message()->text(), QStringLiteral("Found at 8001"));
        QCOMPARE(memory->Table()->currentIndex(), model->index(0x800, 1));
        // The pattern occurs once, so the second search passes the end of memory and comes back to
        // the same hit.
        memory->FindNext();
        QCOMPARE(memory->Message()->text(), QStringLiteral("Found at 8001"));
        // Text in quotes is searched as characters, not as hex.
        memory->SearchField()->setText(QStringLiteral("\"HELLO\""));
        memory->FindNext();
        QCOMPARE(memory->Message()->text(), QStringLiteral("Not found"));
        // Unlike a cell, the search wants two digits for each byte and says so.
        memory->SearchField()->setText(QStringLiteral("1"));
        memory->FindNext();
        QVERIFY(memory->Message()->text().startsWith(QStringLiteral("Not a hex byte")));
        memory->AddressField()->setText(QStringLiteral("0x8000+3"));
        emit memory->AddressField()->returnPressed();
        QCOMPARE(memory->Table()->currentIndex(), model->index(0x800, 3));

        // Nothing is edited while the machine runs.
        target.Continue();
        window.Refresh();
        // Editing is barred twice: the flags keep the view from opening an editor, and setData
        // refuses a direct call too.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("01"), Qt::EditRole));
    }

    void StackAndMachine() {
        FakeDebugTarget target;
        PutProgram(target);
        // Words are stored low byte first, so these are 0x8008 and 0x1234. 0x8008 directly follows
        // the three-byte CALL at 0x8005 and is therefore shown as its return address. No call ends
        // before 0x1234, so its note stays empty.
        target.Put(0xFF00, {0x08, 0x80, 0x34, 0x12}); // returns after CALL print; a plain word
        // The beam agrees with the T-state set below: a 48K line takes 224 T-states, and 64 x 224
        // + 14 = 14350.
        target.info.beamLine = 64;
        target.info.beamLineTstate = 14;
        target.info.beamArea = BeamArea::Picture;
        target.info.border = 2;
        target.info.hasPort7FFD = true;
        target.info.port7FFD = 0x10;
        target.info.hasAY = true;
        target.info.ayRegisters[7] = 0x38;
        target.info.aySelected = 7;
        target.info.tapeInserted = true;
        // Blocks count from 0 in the machine and from 1 on screen, so 2 is shown as block 3 of 7.
        target.info.tapeBlock = 2;
        target.info.tapeBlocks = 7;
        target.info.tapePosition = "pulse 12 of 3223";
        target.frame = 150;
        target.tstate = 14350;
        // The window is built after all values are set, so its first display has them without a
        // refresh.
        DebuggerWindow window(target);
        QTableWidget* words = window.Stack()->Words();
        QCOMPARE(Row(words, 0), (QStringList{"FF00 SP", "8008", "8005: CALL print"}));
        QCOMPARE(Row(words, 1), (QStringList{"FF02 SP+2", "1234", ""}));

        MachinePanel* machine = window.Machine();
        QCOMPARE(machine->Shown("model"), QStringLiteral("48K"));
        QCOMPARE(machine->Shown("frame"), QStringLiteral("150"));
        QCOMPARE(machine->Shown("tstate"), QStringLiteral("14350 of 69888"));
        QCOMPARE(machine->Shown("beam"),
                 QStringLiteral("line 64, T-state 14 in the line (picture)"));
        QCOMPARE(machine->Shown("border"), QStringLiteral("2 red"));
        QCOMPARE(machine->Shown("paging"), QStringLiteral("0x7FFD = 10"));
        // The 16 registers stand in two rows of eight, so R7 with its 38 ends the first row.
        QCOMPARE(machine->Shown("ay"), QStringLiteral("00 00 00 00 00 00 00 38\n"
                                                      "00 00 00 00 00 00 00 00\nselected R7"));
        QCOMPARE(machine->Shown("tape"), QStringLiteral("block 3 of 7, pulse 12 of 3223, stopped"));
    }

    void BreakpointsWatchesAndLog() {
        FakeDebugTarget target;
        PutProgram(target);
        DebuggerWindow window(target);
        BreakpointsPanel* panel = window.Breakpoints();

        // A condition that does not parse keeps the dialog open with the reason.
        AnswerDialog<BreakpointDialog>([](BreakpointDialog& dialog) {
            // The kind decides which fields are offered: a write breakpoint has an address range
            // but no bank.
            dialog.Kind()->setCurrentIndex(int(BreakKind::Write));
            QVERIFY(dialog.Bank()->isHidden() && !dialog.To()->isHidden());
            dialog.From()->setText(QStringLiteral("0x4000"));
            dialog.To()->setText(QStringLiteral("0x57FF"));
            // The text is four characters long, so the missing value is reported at column 5.
            dialog.Condition()->setText(QStringLiteral("A =="));
            dialog.accept();
            QCOMPARE(dialog.Problem()->text(),
                     QStringLiteral("Condition: A value is missing at column 5"));
            // The first accept was refused and the dialog is still open, so the same dialog can be
            // corrected and accepted again.
            QVERIFY(dialog.isVisible());
            dialog.Condition()->setText(QStringLiteral("A == 0x10"));
            dialog.HitCount()->setValue(3);
            dialog.LogOnly()->setChecked(true);
            dialog.accept();
        });
        panel->Add();
        QCOMPARE(target.session.breakpoints.All().size(), size_t(1));
        const Breakpoint& added = target.session.breakpoints.All()[0];
        QCOMPARE(added.kind, BreakKind::Write);
        QCOMPARE(added.last, uint16_t(0x57FF));
        QCOMPARE(added.hitCount, 3u);
        QVERIFY(added.logOnly);
        QTreeWidget* list = panel->List();
        QCOMPARE(list->topLevelItem(0)->text(1),
                 QStringLiteral("write 0x4000-0x57FF if A == 0x10"));
        // The count starts at 0 hits, and the breakpoint acts from the third on, as set in the
        // dialog.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("0 (acts from 3)"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("log"));

        // Edited: a port breakpoint now, by label-free mask and value.
        list->setCurrentItem(list->topLevelItem(0));
        AnswerDialog<BreakpointDialog>([](BreakpointDialog& dialog) {
            // Editing opens the dialog filled from the breakpoint, here with its old start
            // address.
            QCOMPARE(dialog.From()->text(), QStringLiteral("0x4000"));
            dialog.Kind()->setCurrentIndex(int(BreakKind::PortOut));
            QVERIFY(dialog.From()->isHidden() && !dialog.PortMask()->isHidden());
            dialog.PortMask()->setText(QStringLiteral("0x00FF"));
            // The $ prefix means hex as 0x does, and the list shows both numbers in one form, as
            // 0x and four digits.
            dialog.PortValue()->setText(QStringLiteral("$FE"));
            dialog.Condition()->clear();
            dialog.LogOnly()->setChecked(false);
            dialog.accept();
        });
        panel->EditSelected();
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("out (port & 0x00FF) == 0x00FE"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("stop"));
        // Unticking the entry disables the breakpoint. It is the only one, so the session as a
        // whole is no longer armed.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!target.session.breakpoints.All()[0].enabled);
        QVERIFY(!target.session.breakpoints.Armed());
        panel->findChild<QPushButton*>(QStringLiteral("removeAllBreakpoints"))->click();
        QCOMPARE(list->topLevelItemCount(), 0);

        // Watches, with their values at each stop.
        WatchesPanel* watches = window.Watches();
        // One watch of each sort: a register, a comparison, and the byte in memory at a label.
        for (const char* text : {"HL", "A == 0x10", "(main)"}) {
            watches->Field()->setText(QString::fromLatin1(text));
            emit watches->Field()->returnPressed();
        }
        watches->Field()->setText(QStringLiteral("HL +"));
        emit watches->Field()->returnPressed();
        QCOMPARE(watches->Problem()->text(), QStringLiteral("A value is missing at column 5"));
        // A watch that does not parse is not added, and its text stays in the field to be
        // corrected.
        QCOMPARE(watches->Field()->text(), QStringLiteral("HL +"));
        target.registers[size_t(R::HL)] = 0x4000;
        target.registers[size_t(R::AF)] = 0x1000;
        target.Stop("StepInto");
        window.Refresh();
        QTreeWidget* shown = watches->List();
        QCOMPARE(shown->topLevelItemCount(), 3);
        // Numbers show in hex and decimal and comparisons as true or false. A is the high byte of
        // AF, so 0x1000 gives 0x10, and the byte at main is 0x3E, the opcode of LD A.
        QCOMPARE(shown->topLevelItem(0)->text(1), QStringLiteral("0x4000 (16384)"));
        QCOMPARE(shown->topLevelItem(1)->text(1), QStringLiteral("true"));
        QCOMPARE(shown->topLevelItem(2)->text(1), QStringLiteral("0x3E (62)"));
        shown->setCurrentItem(shown->topLevelItem(0));
        // The remaining watches move up, so the comparison is first now.
        watches->findChild<QPushButton*>(QStringLiteral("removeWatch"))->click();
        QCOMPARE(shown->topLevelItem(0)->text(0), QStringLiteral("A == 0x10"));

        // The log-only breakpoints' lines.
        target.session.log.Write("frame 1 T-state 2, breakpoint 1 (write 0x4000) hit 1");
        window.Refresh();
        QCOMPARE(window.Log()->toPlainText(),
                 QStringLiteral("frame 1 T-state 2, breakpoint 1 (write 0x4000) hit 1"));
    }

    void LabelFiles() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("game.sym")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line that defines a label, its number in hex with a trailing H, and one that does
        // not, so both counts of the message are 1.
        file.write("print EQU 09000H\nnot a label\n");
        // Closing flushes the text to disk before the window reads the file.
        file.close();
        ScriptedPrompts prompts;
        // The answers are used up in order: the first loadLabels gets the real file, the second
        // one a path that does not exist.
        prompts.answers = {file.fileName(), folder.filePath(QStringLiteral("missing.sym"))};
        FakeDebugTarget target;
        PutProgram(target);
        // PutProgram has added print already. An empty table makes sure that the name found later
        // comes from the file.
        target.session.labels = LabelTable();
        DebuggerWindow window(target);
        window.Action("loadLabels")->trigger();
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Loaded 1 label from \"") + file.fileName() +
                     QStringLiteral("\"; 1 line that is no label was skipped."));
        // Skipped lines are reported in the status bar only; a message box is kept for a file that
        // fails to load.
        QVERIFY(prompts.messages.empty());
        QCOMPARE(window.Stack()->Words()->item(0, 2)->text(), QString());
        // The stack now holds the return address 0x8008, and its note names the call target by the
        // label just loaded.
        target.Put(0xFF00, {0x08, 0x80});
        window.RefreshAll();
        QCOMPARE(window.Stack()->Words()->item(0, 2)->text(), QStringLiteral("8005: CALL print"));

        window.Action("loadLabels")->trigger();
        QCOMPARE(prompts.messages.size(), size_t(1));
        QVERIFY(prompts.messages[0].text.contains(QStringLiteral("cannot be read")));
        QCOMPARE(target.session.labels.Size(), size_t(1)); // the labels loaded stay
    }
};

// QTEST_MAIN also creates the QApplication that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(DebuggerWindowTest)
#include "debugger_window_test.moc"
