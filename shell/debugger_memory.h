#pragma once
// Memory in hex and characters, sixteen bytes a row: as the processor sees it, or any RAM or
// ROM bank of the model whether paged in or not. A hex cell takes a new byte while the machine
// is stopped; the address field scrolls to an address, the search field finds a byte string.
#include <QAbstractTableModel>
#include <QWidget>

#include <cstdint>

class DebugTarget;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

// Rows of sixteen bytes and a column of their characters.
class MemoryModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int textColumn = 16;

    explicit MemoryModel(DebugTarget& target, QObject* parent);

    // -1 for memory as the processor sees it, otherwise a bank.
    void SetSource(int bank);
    int Source() const { return source; }
    uint32_t Size() const { return source < 0 ? 0x10000 : 0x4000; }
    uint8_t Read(uint32_t offset) const;
    // Everything shown may have changed.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  signals:
    void Edited();

  private:
    DebugTarget& target;
    int source = -1;
};

class MemoryPanel : public QWidget {
    Q_OBJECT
  public:
    MemoryPanel(DebugTarget& target, QWidget* parent);

    void Refresh();
    // Scrolls to the offset in the source shown and selects its byte.
    void ShowOffset(uint32_t offset);
    MemoryModel* Model() const { return model; }
    QTableView* Table() const { return table; }
    QComboBox* SourceChoice() const { return sourceChoice; }
    QLineEdit* AddressField() const { return addressField; }
    QLineEdit* SearchField() const { return searchField; }
    QLabel* Message() const { return message; }
    // Finds the search field's bytes after the byte selected, round past the end.
    void FindNext();

  signals:
    void Edited();

  private:
    void FillSources();
    void GoToTyped();
    uint32_t SelectedOffset() const;

    DebugTarget& target;
    MemoryModel* model;
    QTableView* table;
    QComboBox* sourceChoice;
    QLineEdit* addressField;
    QLineEdit* searchField;
    QLabel* message;
};
