#pragma once
// The disassembly: a line per instruction with its address, label, bytes and text, the line at
// PC marked and followed as the machine stops or runs, scrolled to any address by the wheel,
// the scroll bar or the address field. A click in the first column sets or clears a
// breakpoint there; the context menu runs to a line or moves PC to it.
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class DebugTarget;
class QLineEdit;
class QScrollBar;
class QTableWidget;

class DisassemblyPanel : public QWidget {
    Q_OBJECT
  public:
    DisassemblyPanel(DebugTarget& target, QWidget* parent);

    // Redraws the lines; at a new stop, or while the machine runs, brings PC into view.
    void Refresh(bool newStop);
    // Lists from this address, until PC next moves out of view.
    void ShowAddress(uint16_t address);
    // The address of the line selected, the cursor of Run to Cursor.
    std::optional<uint16_t> Cursor() const;
    uint16_t Top() const { return top; }
    // The addresses of the lines shown.
    const std::vector<uint16_t>& Addresses() const { return addresses; }
    QTableWidget* Lines() const { return lines; }
    QLineEdit* AddressField() const { return addressField; }

  signals:
    void BreakpointsChanged();
    void RunTo(uint16_t address);
    void Edited();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int RowCount() const;
    void Fill();
    void FollowPc();
    void ScrollLines(int count);
    void GoToTyped();
    void Clicked(int row, int column);
    void ShowMenu(const QPoint& position);

    DebugTarget& target;
    QTableWidget* lines;
    QScrollBar* scrollBar;
    QLineEdit* addressField;
    uint16_t top = 0;
    std::vector<uint16_t> addresses;
};
