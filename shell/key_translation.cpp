/*
 * Turns Qt key events into Windows virtual-key codes and a small set of shift bits.
 * VirtualKeyFromEvent looks the key up by its X11 keycode where the platform gives one, which does
 * not depend on the keyboard layout; otherwise, or when the table has no entry, it falls back on
 * the key Qt named. ShiftStateFromEvent takes a virtual-key code as well, to recognise an event
 * that comes from a modifier key itself. Nothing is remembered between events.
 */
#include "shell/key_translation.h"

#include "machine/keyboard.h"

#include <QGuiApplication>

#include <array>

namespace {

// Letters and digits have no names here because their codes equal their ASCII characters, so 'A'
// or '1' is used directly. Runs are counted from their first member: vkNumpad0 + 9 is 105, and
// vkF1 + 11 is 123, the code of F12.
enum VirtualKey : uint16_t {
    vkBack = 8,
    vkTab = 9,
    vkReturn = 13,
    vkShift = 16,
    vkControl = 17,
    vkMenu = 18,
    vkPause = 19,
    vkCapital = 20,
    vkEscape = 27,
    vkSpace = 32,
    vkPrior = 33,
    vkNext = 34,
    vkEnd = 35,
    vkHome = 36,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkSnapshot = 44,
    vkInsert = 45,
    vkDelete = 46,
    vkLeftWin = 91,
    vkRightWin = 92,
    vkApps = 93,
    vkNumpad0 = 96,
    vkMultiply = 106,
    vkAdd = 107,
    vkSubtract = 109,
    vkDecimal = 110,
    vkDivide = 111,
    vkF1 = 112,
    vkNumLock = 144,
    vkScroll = 145,
    vkSemicolon = 186,
    vkEquals = 187,
    vkComma = 188,
    vkMinus = 189,
    vkPeriod = 190,
    vkSlash = 191,
    vkBackQuote = 192,
    vkOpenBracket = 219,
    vkBackslash = 220,
    vkCloseBracket = 221,
    vkQuote = 222,
    vkOem102 = 226,
};

// X11 keycodes (evdev code + 8) of a standard PC keyboard, 9..135.
constexpr int xkbFirst = 9;
// Entry i belongs to keycode xkbFirst + i: keycode 38 is index 29, 'A'. An entry added or dropped
// in the middle shifts every key after it, and a list that is too short still compiles, with zeros
// at the end. A 0 sends the lookup on to the Qt key. Left and right modifiers share one code, as
// do the two Enter keys.
constexpr std::array<uint16_t, 127> xkbToVirtualKey = {
    vkEscape,
    '1',
    '2',
    '3',
    '4',
    '5',
    '6',
    '7',
    '8',
    '9',
    '0',
    vkMinus,
    vkEquals,
    vkBack, // 9-22
    vkTab,
    'Q',
    'W',
    'E',
    'R',
    'T',
    'Y',
    'U',
    'I',
    'O',
    'P',
    vkOpenBracket,
    vkCloseBracket,
    vkReturn,
    vkControl, // 23-37
    'A',
    'S',
    'D',
    'F',
    'G',
    'H',
    'J',
    'K',
    'L',
    vkSemicolon,
    vkQuote,
    vkBackQuote, // 38-49
    vkShift,
    vkBackslash,
    'Z',
    'X',
    'C',
    'V',
    'B',
    'N',
    'M',
    vkComma,
    vkPeriod,
    vkSlash,
    vkShift,
    vkMultiply,
    vkMenu,
    vkSpace,
    vkCapital, // 50-66
    vkF1,
    vkF1 + 1,
    vkF1 + 2,
    vkF1 + 3,
    vkF1 + 4,
    vkF1 + 5,
    vkF1 + 6,
    vkF1 + 7,
    vkF1 + 8,
    vkF1 + 9,
    vkNumLock,
    vkScroll, // 67-78
    vkNumpad0 + 7,
    vkNumpad0 + 8,
    vkNumpad0 + 9,
    vkSubtract,
    vkNumpad0 + 4,
    vkNumpad0 + 5,
    vkNumpad0 + 6,
    vkAdd,
    vkNumpad0 + 1,
    vkNumpad0 + 2,
    vkNumpad0 + 3,
    vkNumpad0,
    vkDecimal, // 79-91
    0,
    0,
    vkOem102,
    vkF1 + 10,
    vkF1 + 11,
    0,
    0,
    0,
    0,
    0,
    0,
    0, // 92-103
    vkReturn,
    vkControl,
    vkDivide,
    vkSnapshot,
    vkMenu,
    0, // 104-109
    vkHome,
    vkUp,
    vkPrior,
    vkLeft,
    vkRight,
    vkEnd,
    vkDown,
    vkNext,
    vkInsert,
    vkDelete, // 110-119
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    vkPause,
    0,
    0,
    0,
    0,
    0,
    vkLeftWin,
    vkRightWin,
    vkApps, // 120-135
};

// True when Qt named a keypad key by its character, as it does with Num Lock on. The comma counts
// because some layouts have it in place of the point.
bool IsKeypadDigitOrPoint(int qtKey) {
    return (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Period ||
           qtKey == Qt::Key_Comma;
}

// Works from the key Qt named, so the layout has already been applied. `keypad` separates keys
// that exist twice: a 7 gives 103 from the keypad and '7', which is 55, from the top row.
uint16_t VirtualKeyFromQtKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t('A' + qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint16_t((keypad ? int(vkNumpad0) : int('0')) + qtKey - Qt::Key_0);
    // Both numberings run without gaps, so F24 comes out as 112 + 23 = 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint16_t(vkF1 + qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, though it is the same physical key.
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vkMenu;
    case Qt::Key_Pause: return vkPause;
    case Qt::Key_CapsLock: return vkCapital;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Print: return vkSnapshot;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Meta: return vkLeftWin;
    case Qt::Key_Menu: return vkApps;
    case Qt::Key_NumLock: return vkNumLock;
    case Qt::Key_ScrollLock: return vkScroll;
    // Away from the keypad, * is Shift+8 on a US keyboard and + is the shifted = key.
    case Qt::Key_Asterisk: return keypad ? uint16_t(vkMultiply) : uint16_t('8');
    case Qt::Key_Plus: return keypad ? vkAdd : vkEquals;
    case Qt::Key_Minus: return keypad ? vkSubtract : vkMinus;
    case Qt::Key_Period: return keypad ? vkDecimal : vkPeriod;
    case Qt::Key_Slash: return keypad ? vkDivide : vkSlash;
    case Qt::Key_Comma: return keypad ? vkDecimal : vkComma;
    // The shifted symbols of a US keyboard, so that the key below them is the one named.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vkSemicolon;
    case Qt::Key_Equal: return vkEquals;
    case Qt::Key_Underscore: return vkMinus;
    case Qt::Key_Less: return vkComma;
    case Qt::Key_Greater: return vkPeriod;
    case Qt::Key_Question: return vkSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vkBackQuote;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vkOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vkBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vkCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vkQuote;
    // The shifted digit row of a US keyboard; the * over the 8 is dealt with above, as the keypad
    // has one too.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

} // namespace

uint16_t VirtualKeyFromEvent(const QKeyEvent& event, bool nativeCodesAreXkb) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const int keycode = int(event.nativeScanCode());
    if (nativeCodesAreXkb && keycode >= xkbFirst &&
        keycode < xkbFirst + int(xkbToVirtualKey.size())) {
        uint16_t virtualKey = xkbToVirtualKey[size_t(keycode - xkbFirst)];
        // With Num Lock off the keypad digits are the cursor block, as Windows reports them.
        bool keypadDigit = virtualKey >= vkNumpad0 && virtualKey <= vkNumpad0 + 9;
        // Keycode 79 is the keypad's 7 in the table. With Num Lock off Qt calls it Key_Home, and
        // the result is vkHome, not 103.
        if ((keypadDigit || virtualKey == vkDecimal) && !IsKeypadDigitOrPoint(event.key()))
            return VirtualKeyFromQtKey(event.key(), false);
        // A keycode inside the table but without a code, such as 92, goes on to the Qt key below.
        if (virtualKey != 0) return virtualKey;
    }
    return VirtualKeyFromQtKey(event.key(), keypad);
}

uint16_t ShiftStateFromEvent(const QKeyEvent& event, uint16_t virtualKey) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    uint16_t state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= shiftStateShift;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= shiftStateCtrl;
    if (modifiers.testFlag(Qt::AltModifier)) state |= shiftStateAlt;
    uint16_t own = virtualKey == vkShift     ? shiftStateShift
                   : virtualKey == vkControl ? shiftStateCtrl
                   : virtualKey == vkMenu    ? shiftStateAlt
                                             : 0;
    // The modifiers Qt reports may not yet count the key this event is about, so its own bit is
    // forced. Pressing Shift alone gives the Shift bit even if modifiers() is still empty, and
    // releasing it clears the bit even if modifiers() still has it.
    if (own != 0) {
        if (event.type() == QEvent::KeyPress)
            state |= own;
        else
            state &= uint16_t(~own);
    }
    return state;
}

bool PlatformGivesXkbKeycodes() {
    const QString name = QGuiApplication::platformName();
    // Wayland is matched by prefix so that variants such as "wayland-egl" count as well.
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}
