#pragma once
// Ctrl is SYMBOL SHIFT, yet Ctrl+O, Ctrl+S and Ctrl+Q are a desktop's Open, Save As and Exit.
// The two Ctrl keys share them out: the right Ctrl, where the Spectrum has its SYMBOL SHIFT,
// is SYMBOL SHIFT with every key; the left Ctrl is too, but for the menus' shortcuts.
class QKeyEvent;

class CtrlKeys {
  public:
    // Every key event the window's keyboard gets.
    void Follow(const QKeyEvent& event);
    // The keyboard went elsewhere: the key-ups will not come here.
    void LetGo() { leftHeld = rightHeld = false; }
    // For the shortcut an event would trigger: true when the key is the Spectrum's instead.
    bool SpectrumTakes(const QKeyEvent& event) const;

  private:
    bool leftHeld = false, rightHeld = false;
};
