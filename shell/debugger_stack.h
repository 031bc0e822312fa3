#pragma once
// The stack: the words from SP up, each marked where it is the return address of a CALL or
// RST (with the routine's label when there is one).
#include <QWidget>

class DebugTarget;
class QTableWidget;

class StackPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int rows = 16;

    StackPanel(DebugTarget& target, QWidget* parent);
    void Refresh();
    QTableWidget* Words() const { return words; }

  private:
    DebugTarget& target;
    QTableWidget* words;
};
