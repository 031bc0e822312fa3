#pragma once
// The registers: the main and alternate pairs, IX IY SP PC, I R, the interrupt mode and
// flip-flops, the flags one by one, and MEMPTR and Q in exact-hardware mode. All can be
// changed while the machine is stopped; those an instruction or a run changed since the stop
// before are shown in red.
#include "debugger/register_id.h"

#include <QWidget>

#include <array>
#include <cstdint>

class DebugTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class RegistersPanel : public QWidget {
    Q_OBJECT
  public:
    RegistersPanel(DebugTarget& target, QWidget* parent);

    // Shows the values; at a new stop, marks what changed since the stop before.
    void Refresh(bool newStop);

    QLineEdit* Field(RegisterId id) const { return fields[size_t(id)]; }
    // The flag of bit 0 (C) to 7 (S).
    QCheckBox* Flag(int bit) const { return flags[size_t(bit)]; }
    QComboBox* InterruptMode() const { return interruptMode; }

  signals:
    void Edited();

  private:
    void AddField(class QGridLayout* grid, RegisterId id, int row, int column);
    void TakeField(RegisterId id);
    void Set(RegisterId id, uint16_t value);

    DebugTarget& target;
    std::array<QLineEdit*, registerIdCount> fields{};
    std::array<QLabel*, registerIdCount> captions{};
    std::array<QCheckBox*, 8> flags{};
    QComboBox* interruptMode;
    QCheckBox* iff1;
    QCheckBox* iff2;
    std::array<uint16_t, registerIdCount> atLastStop{};
    std::array<bool, registerIdCount> changed{};
    bool seenStop = false; // the first stop shown has nothing before it to compare with
};
