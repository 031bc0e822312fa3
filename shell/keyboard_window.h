#pragma once
// The keyboard-layout window: modeless, one copy, the keyboard picture with what the PC
// keys do written under it.
#include <QDialog>

class KeyboardWindow : public QDialog {
    Q_OBJECT
  public:
    explicit KeyboardWindow(QWidget* parent = nullptr);
};
