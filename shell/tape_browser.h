#pragma once
// The tape browser: every block of the tape in the deck with its kind, what it holds (the name
// and type from a ROM header, the texts of the information blocks) and its length; the block
// the tape is at highlighted as it plays; a double-click moves the tape to a block.
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

class TapeBrowser : public QDialog {
    Q_OBJECT
  public:
    explicit TapeBrowser(QWidget* parent);

    QTreeWidget* Blocks() const { return blocks; }
    // Refills the list when the tape changed and follows the current block.
    void Refresh();

  private:
    void MoveTo(QTreeWidgetItem* item);

    QTreeWidget* blocks;
    QTimer* timer;
    const void* shownTape = nullptr;
    size_t shownCount = 0;
    int shownCurrent = -1;
};
