#include "shell/key_translation_ctrl.h"

#include <QKeyEvent>

namespace {
// The keysym X11 and Wayland give as the native virtual key; elsewhere Ctrl counts as the left.
constexpr quint32 keysymRightCtrl = 0xFFE4;
} // namespace

void CtrlKeys::Follow(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control) return;
    const bool down = event.type() == QEvent::KeyPress;
    (event.nativeVirtualKey() == keysymRightCtrl ? rightHeld : leftHeld) = down;
}

bool CtrlKeys::SpectrumTakes(const QKeyEvent& event) const {
    return event.modifiers().testFlag(Qt::ControlModifier) && rightHeld && !leftHeld;
}
