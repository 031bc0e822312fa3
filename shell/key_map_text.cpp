/*
 * Returns one fixed help text on what the PC keys do in the emulator.
 */
#include "shell/key_map_text.h"

// The text is a plain literal and is not derived from the key handling, so a changed key or a
// renamed menu item, such as Options > Joystick, must be edited here too. Lines end only at a \n:
// neighbouring pieces without one are joined, as with "3 TRUE " and "VIDEO".
QString KeyMapText() {
    return QStringLiteral(
        "Letters, digits, Enter and Space are the Spectrum's own keys. Shift is CAPS SHIFT, "
        "Ctrl is SYMBOL SHIFT.\n"
        "Backspace: DELETE (CAPS SHIFT + 0).   Cursor keys: CAPS SHIFT + 5, 6, 7, 8.\n"
        "Shift + Space: BREAK.   Shift + a digit: CAPS SHIFT with it, 1 EDIT, 2 CAPS LOCK, 3 TRUE "
        "VIDEO, 4 INV. VIDEO, "
        "5 to 8 the cursor, 9 GRAPHICS, 0 DELETE. With Options > PC Symbols on Shifted Digits "
        "ticked it types the character the PC key shows instead (! @ # $ % ^ & * ( ) on a US "
        "layout; ^ is the Spectrum's \u2191).\n"
        "Shift + Ctrl: extended mode (E); Ctrl + a letter or digit: its red symbol or keyword.\n"
        "The left Ctrl with O, S or Q is Open, Save As or Exit; the right Ctrl is SYMBOL SHIFT "
        "with every key, so it types ; (O), NOT (S) and <= (Q).\n"
        "The other punctuation keys (, . / ' \" ; : = + - < > ? and the rest) type the "
        "character on the PC key.\n"
        "With a joystick chosen in Options > Joystick: the keypad's 8 2 4 6 (7 9 1 3 "
        "diagonally) and 0 or 5 to fire.\n"
        "F2 quick save, F3 quick load, F11 or Alt+Enter full screen (Escape leaves it).");
}
