#pragma once
// The tape browser: every block of the tape in the deck with its kind, what it holds (the name
// and type from a ROM header, the texts of the information blocks) and its length; the block
// the tape is at highlighted as it plays; a double-click moves the tape to a block. Beside the
// list the deck's Play, Stop, Rewind and Eject; without a tape, a line saying so.
#include <QDialog>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

class TapeBrowser : public QDialog {
    Q_OBJECT
  public:
    explicit TapeBrowser(QWidget* parent);

    QTreeWidget* Blocks() const { return blocks; }
    // The list, or the line that says no tape is in.
    QWidget* Shown() const;
    // Refills the list when the tape changed, follows the current block and enables the deck's
    // buttons where they can act.
    void Refresh();

  private:
    void MoveTo(QTreeWidgetItem* item);
    QPushButton* AddDeckButton(const QString& caption, const char* name, void (*command)());

    QStackedWidget* pages;
    QTreeWidget* blocks;
    QPushButton *play, *stop, *rewind, *eject;
    QTimer* timer;
    const void* shownTape = nullptr;
    size_t shownCount = 0;
    int shownCurrent = -1;
};
