#pragma once
// The breakpoints: a row each with its switch, number, what it waits for, the hits so far and
// whether it stops or logs; Add, Edit (or a double-click), Remove and Remove All.
#include <QWidget>

class DebugTarget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class BreakpointsPanel : public QWidget {
    Q_OBJECT
  public:
    BreakpointsPanel(DebugTarget& target, QWidget* parent);
    void Refresh();
    QTreeWidget* List() const { return list; }
    // Open the breakpoint dialog, modal, for a new breakpoint or the one selected.
    void Add();
    void EditSelected();

  signals:
    void Changed();

  private:
    void Switched(QTreeWidgetItem* item, int column);

    DebugTarget& target;
    QTreeWidget* list;
    QPushButton *edit, *remove, *removeAll;
};
