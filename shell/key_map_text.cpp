#include "shell/key_map_text.h"

QString KeyMapText() {
    return QStringLiteral(
        "Letters, digits, Enter and Space are the Spectrum's own keys. Shift is CAPS SHIFT, "
        "Ctrl is SYMBOL SHIFT.\n"
        "Backspace: DELETE (CAPS SHIFT + 0).   Cursor keys: CAPS SHIFT + 5, 6, 7, 8.\n"
        "Shift + 1: EDIT.   Shift + 2: CAPS LOCK.   Shift + 9: GRAPHICS.   Shift + Space: "
        "BREAK.\n"
        "Shift + Ctrl: extended mode (E); Ctrl + a letter or digit: its red symbol or keyword.\n"
        "Punctuation (, . / ' \" ; : = + - * < > ? and the rest) types the character on the "
        "PC key.\n"
        "With a joystick chosen in Options > Joystick: the keypad's 8 2 4 6 (7 9 1 3 "
        "diagonally) and 0 or 5 to fire.\n"
        "F2 quick save, F3 quick load, F11 or Alt+Enter full screen (Escape leaves it).");
}
