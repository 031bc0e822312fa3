#pragma once
// A breakpoint set up or changed: its kind; the address or range, with a bank for an execution
// breakpoint; the port's mask and value; a condition; the hit from which it acts; whether it
// only writes a line to the log. OK checks every field against the machine's labels and
// registers and says what is wrong.
#include "debugger/breakpoints.h"

#include <QDialog>

class DebugTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class BreakpointDialog : public QDialog {
    Q_OBJECT
  public:
    BreakpointDialog(DebugTarget& target, const Breakpoint& shown, QWidget* parent);

    // The breakpoint as the fields give it; valid after Accept.
    const Breakpoint& Result() const { return result; }
    // Reads the fields into Result; false with the problem shown in the dialog.
    bool Take();
    void accept() override;

    QComboBox* Kind() const { return kind; }
    QLineEdit* From() const { return from; }
    QLineEdit* To() const { return to; }
    QComboBox* Bank() const { return bank; }
    QLineEdit* PortMask() const { return portMask; }
    QLineEdit* PortValue() const { return portValue; }
    QLineEdit* Condition() const { return condition; }
    QSpinBox* HitCount() const { return hitCount; }
    QCheckBox* LogOnly() const { return logOnly; }
    QLabel* Problem() const { return problem; }

  private:
    void ShowFieldsOfKind();
    bool ReadAddress(QLineEdit* field, const QString& what, uint16_t& address);

    DebugTarget& target;
    Breakpoint result;
    QComboBox* kind;
    QLineEdit *from, *to, *portMask, *portValue, *condition;
    QComboBox* bank;
    QSpinBox* hitCount;
    QCheckBox* logOnly;
    QLabel* problem;
    class QFormLayout* form;
};
