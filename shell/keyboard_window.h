#pragma once
// The keyboard-layout window: modeless, one copy, the keyboard picture and nothing else.
#include <QDialog>

class KeyboardWindow : public QDialog {
    Q_OBJECT
  public:
    explicit KeyboardWindow(QWidget* parent = nullptr);
};
