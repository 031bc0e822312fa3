// Qt key events as Windows virtual-key codes and shift states.
#include "shell/key_translation.h"

#include <QtTest>

// Builds key events by hand and compares the virtual-key code and shift state they translate to,
// with no window or keyboard involved. The flag given to VirtualKeyFromEvent says whether the
// event's native code is an X11 keycode: one helper sets it and supplies a keycode, the other
// clears it and leaves the Qt key to decide. The shift-state test feeds the resulting virtual key
// into ShiftStateFromEvent, so it depends on that translation too.
class KeyTranslationTest : public QObject {
    Q_OBJECT

    static uint16_t FromKeycode(quint32 keycode, int qtKey,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The keycode travels as the event's native scan code; the native virtual key and native
        // modifiers stay 0.
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, keycode, 0, 0);
        return VirtualKeyFromEvent(event, true);
    }
    static uint16_t FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, 0, 0, 0);
        return VirtualKeyFromEvent(event, false);
    }

  private slots:
    // The physical key decides, whatever the layout makes of it: keycode 47 is the key right
    // of L even when the layout gives it another character.
    void X11KeycodesOfAPcKeyboard() {
        // Keycodes and virtual keys are separate numberings: keycode 111 is cursor up, while
        // virtual key 111 is the keypad's slash. On the keypad the keycode alone is not enough, as
        // Num Lock does not change it: 91 gives 110 when Qt reports a period and 46 when it
        // reports Delete. Left and right Shift, 50 and 62, both give 16.
        const struct {
            quint32 keycode;
            int qtKey;
            uint16_t virtualKey;
        } cases[] = {
            {38, Qt::Key_A, 65},
            {52, Qt::Key_Y, 90},
            {19, Qt::Key_0, 48},
            {10, Qt::Key_Exclam, 49},
            {36, Qt::Key_Return, 13},
            {65, Qt::Key_Space, 32},
            {22, Qt::Key_Backspace, 8},
            {113, Qt::Key_Left, 37},
            {111, Qt::Key_Up, 38},
            {114, Qt::Key_Right, 39},
            {116, Qt::Key_Down, 40},
            {50, Qt::Key_Shift, 16},
            {62, Qt::Key_Shift, 16},
            {37, Qt::Key_Control, 17},
            {105, Qt::Key_Control, 17},
            {64, Qt::Key_Alt, 18},
            {47, Qt::Key_Odiaeresis, 186},
            {21, Qt::Key_Plus, 187},
            {20, Qt::Key_Minus, 189},
            {90, Qt::Key_0, 96},
            {81, Qt::Key_9, 105},
            {63, Qt::Key_Asterisk, 106},
            {86, Qt::Key_Plus, 107},
            {82, Qt::Key_Minus, 109},
            {91, Qt::Key_Period, 110},
            {106, Qt::Key_Slash, 111},
            {104, Qt::Key_Enter, 13},
            {67, Qt::Key_F1, 112},
            {96, Qt::Key_F12, 123},
            {23, Qt::Key_Tab, 9},
            {9, Qt::Key_Escape, 27},
            {59, Qt::Key_Comma, 188},
            {119, Qt::Key_Delete, 46},
            // Num Lock off: the keypad is the cursor block.
            {79, Qt::Key_Home, 36},
            {88, Qt::Key_Down, 40},
            {91, Qt::Key_Delete, 46},
        };
        // QCOMPARE leaves the test at the first mismatch, so the rows after a failing one go
        // unchecked.
        for (const auto& c : cases)
            QCOMPARE(FromKeycode(c.keycode, c.qtKey), c.virtualKey);
    }

    void QtKeysWithoutNativeCodes() {
        QCOMPARE(FromQtKey(Qt::Key_Q), uint16_t(81));
        QCOMPARE(FromQtKey(Qt::Key_7), uint16_t(55));
        // The keypad flag is all that tells the two 7s apart: 48 + 7 = 55 on the main row, 96 + 7
        // = 103 on the keypad.
        QCOMPARE(FromQtKey(Qt::Key_7, Qt::KeypadModifier), uint16_t(103));
        QCOMPARE(FromQtKey(Qt::Key_Minus), uint16_t(189));
        QCOMPARE(FromQtKey(Qt::Key_Minus, Qt::KeypadModifier), uint16_t(109));
        QCOMPARE(FromQtKey(Qt::Key_Period, Qt::KeypadModifier), uint16_t(110));
        // A shifted character leads back to the key that types it: colon to the semicolon's 186,
        // underscore to the minus key's 189.
        QCOMPARE(FromQtKey(Qt::Key_Colon, Qt::ShiftModifier), uint16_t(186));
        QCOMPARE(FromQtKey(Qt::Key_Underscore, Qt::ShiftModifier), uint16_t(189));
        QCOMPARE(FromQtKey(Qt::Key_Enter, Qt::KeypadModifier), uint16_t(13));
        QCOMPARE(FromQtKey(Qt::Key_Backspace), uint16_t(8));
        QCOMPARE(FromQtKey(Qt::Key_Down), uint16_t(40));
        // With no keycode to place it, a national letter has no virtual key and gives 0; keycode
        // 47 gave the same letter 186.
        QCOMPARE(FromQtKey(Qt::Key_Odiaeresis), uint16_t(0));
    }

    // Without xkb keycodes the native code means nothing and the Qt key decides.
    void NativeCodeIgnoredOffXkb() {
        // Keycode 38 is A in the table above, so a result of 65 here would mean the native code
        // had been used.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 38, 0, 0);
        QCOMPARE(VirtualKeyFromEvent(event, false), uint16_t(66));
    }

    void ShiftStateFromModifiers() {
        // The state is a sum of bits: Shift 1, Ctrl 2, Alt 4. Shift with Alt is 5, and the keypad
        // flag adds nothing.
        auto state = [](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(type, key, modifiers);
            return ShiftStateFromEvent(event, VirtualKeyFromEvent(event, false));
        };
        QCOMPARE(state(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier),
                 uint16_t(5));
        QCOMPARE(state(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::KeypadModifier),
                 uint16_t(2));
        // A modifier's own press carries its bit, its release does not, whatever Qt reports.
        QCOMPARE(state(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier), uint16_t(1));
        QCOMPARE(state(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier), uint16_t(0));
        QCOMPARE(state(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier), uint16_t(3));
        // Alt and Ctrl together would be 6; the released Alt takes its 4 away and the Ctrl still
        // held leaves 2.
        QCOMPARE(state(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier),
                 uint16_t(2));
    }
};

QTEST_MAIN(KeyTranslationTest)
#include "key_translation_test.moc"
