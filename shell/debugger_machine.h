#pragma once
// The machine around the processor: frame number, T-state in the frame, where the beam is,
// the border colour, the last bytes written to the paging ports, the AY's registers and the
// tape's place.
#include <QWidget>

class DebugTarget;
class QLabel;

class MachinePanel : public QWidget {
    Q_OBJECT
  public:
    MachinePanel(DebugTarget& target, QWidget* parent);
    void Refresh();
    // The value shown for a row: "model", "frame", "tstate", "beam", "border", "paging", "ay",
    // "tape".
    QString Shown(const char* row) const;

  private:
    QLabel* AddRow(class QFormLayout* form, const QString& caption, const char* name);

    DebugTarget& target;
    QLabel *model, *frame, *tstate, *beam, *border, *paging, *ay, *tape;
};
