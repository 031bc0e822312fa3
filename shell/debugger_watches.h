#pragma once
// The watches: expressions and their values, a field to add one, Remove.
#include <QWidget>

class DebugTarget;
class QLabel;
class QLineEdit;
class QTreeWidget;

class WatchesPanel : public QWidget {
    Q_OBJECT
  public:
    WatchesPanel(DebugTarget& target, QWidget* parent);
    void Refresh();
    QTreeWidget* List() const { return list; }
    QLineEdit* Field() const { return field; }
    QLabel* Problem() const { return problem; }

  private:
    void AddTyped();

    DebugTarget& target;
    QTreeWidget* list;
    QLineEdit* field;
    QLabel* problem;
};
