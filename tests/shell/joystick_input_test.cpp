// The joystick driven from the PC: the keypad and cursor keys through the window's key
// handling, and a game controller through SDL's own virtual joystick, which goes through
// the same game-controller mapping as a real one.
#include "shell_test_support.h"

#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "shell/game_controller.h"
#include "shell/joystick_keys.h"
#include "shell/main_window.h"
#include "spectrum/ports.h"

#include <QtTest>

#include <SDL.h>

class JoystickInputTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    ScriptedPrompts prompts;
    RecordedWavePlatform platform;

    static void Key(QWidget* target, Qt::Key key, bool down, Qt::KeyboardModifiers modifiers,
                    quint32 keycode = 0) {
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, keycode, 0,
                        0);
        QCoreApplication::sendEvent(target, &event);
    }

  private slots:
    void init() {
        currentPlatform = &platform;
        ReleaseAllKeys();
        ReleaseJoystick();
    }
    void cleanup() {
        SelectJoystick(joystickNone);
        cursorKeysDriveJoystick = false;
        ReleaseJoystickKeys();
        ReleaseJoystick();
    }

    // With a joystick chosen the keypad drives it and the Spectrum does not see those keys;
    // with none it types as before.
    void KeypadDrivesTheJoystick() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        QWidget* focus = window.centralWidget();
        SelectJoystick(joystickKempston);
        Key(focus, Qt::Key_7, true, Qt::KeypadModifier); // up and left
        Key(focus, Qt::Key_0, true, Qt::KeypadModifier); // fire
        QCOMPARE(PortIn(0x1F), uint8_t(joystickUp | joystickLeft | joystickFire));
        Key(focus, Qt::Key_7, false, Qt::KeypadModifier);
        QCOMPARE(PortIn(0x1F), uint8_t(joystickFire));
        // Num Lock off: the keypad's 6 comes as its cursor-right.
        Key(focus, Qt::Key_Right, true, Qt::KeypadModifier);
        QCOMPARE(PortIn(0x1F), uint8_t(joystickFire | joystickRight));
        ShowKeyEvents();
        QCOMPARE(keyboard.eventRows,
                 (std::array<uint8_t, 8>{255, 255, 255, 255, 255, 255, 255, 255}));
        // Losing the keyboard lets the joystick go too.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(focus, &focusOut);
        QCOMPARE(PortIn(0x1F), uint8_t(0));
    }

    // Num Lock changed while a keypad key is held: its release comes as the other key of the
    // same cap (8 pressed, up let go, or the other way round) and still lets the direction go,
    // found by the key's X11 keycode or, without one, by its place on the keypad.
    void AKeypadKeyGoesUpWhateverNumLockSaysAtItsRelease() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        QWidget* focus = window.centralWidget();
        SelectJoystick(joystickKempston);
        const struct {
            Qt::Key press, release;
            quint32 keycode;
            uint8_t direction;
        } cases[] = {
            {Qt::Key_8, Qt::Key_Up, 80, joystickUp},
            {Qt::Key_PageDown, Qt::Key_3, 89, joystickDown | joystickRight},
            {Qt::Key_0, Qt::Key_Insert, 90, joystickFire},
            {Qt::Key_4, Qt::Key_Left, 0, joystickLeft},
            {Qt::Key_End, Qt::Key_1, 0, joystickDown | joystickLeft},
        };
        for (const auto& c : cases) {
            Key(focus, c.press, true, Qt::KeypadModifier, c.keycode);
            QCOMPARE(PortIn(0x1F), c.direction);
            Key(focus, c.release, false, Qt::KeypadModifier, c.keycode);
            QCOMPARE(PortIn(0x1F), uint8_t(0));
        }
        // Shift held at the release, or the keypad flag missing from it: the keycode decides.
        Key(focus, Qt::Key_6, true, Qt::KeypadModifier, 85);
        Key(focus, Qt::Key_Right, false, Qt::ShiftModifier, 85);
        QCOMPARE(PortIn(0x1F), uint8_t(0));
    }

    // The cursor keys type CAPS SHIFT with 5..8 until they are set to drive the joystick.
    void CursorKeysOnlyWhenChosen() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        QWidget* focus = window.centralWidget();
        SelectJoystick(joystickSinclair2);
        Key(focus, Qt::Key_Left, true, Qt::NoModifier);
        QVERIFY(keyboard.eventRows[0] != 255); // CAPS SHIFT
        Key(focus, Qt::Key_Left, false, Qt::NoModifier);
        QCOMPARE(joystick.rows[3], uint8_t(255));

        cursorKeysDriveJoystick = true;
        Key(focus, Qt::Key_Left, true, Qt::NoModifier);
        QCOMPARE(joystick.rows[3], uint8_t(0xFE)); // key 1
        QCOMPARE(keyboard.eventRows[0], uint8_t(255));
        Key(focus, Qt::Key_Left, false, Qt::NoModifier);
        QCOMPARE(joystick.rows[3], uint8_t(255));
    }

    // A controller plugged in drives the joystick from its d-pad, stick and buttons; pulled
    // out, it lets go; a second one takes over.
    void VirtualControllerDrivesTheJoystick() {
        SelectJoystick(joystickKempston);
        GameControllers controllers;
        QVERIFY(controllers.Available());
        QVERIFY(!controllers.ControllerOpen());

        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Mirelt test pad";
        const int first = SDL_JoystickAttachVirtualEx(&desc);
        QVERIFY2(first >= 0, SDL_GetError());
        SDL_Joystick* pad = SDL_JoystickOpen(first);
        QVERIFY(pad);
        controllers.Poll();
        QVERIFY(controllers.ControllerOpen());

        auto settle = [&] {
            SDL_JoystickUpdate();
            controllers.Poll();
        };
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
        settle();
        QCOMPARE(PortIn(0x1F), uint8_t(joystickUp | joystickFire));
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 5000); // within the dead zone
        settle();
        QCOMPARE(PortIn(0x1F), uint8_t(joystickLeft));

        // A second pad waits; the first pulled out lets go and the second takes over.
        const int second = SDL_JoystickAttachVirtualEx(&desc);
        QVERIFY(second >= 0);
        settle();
        SDL_JoystickClose(pad);
        QCOMPARE(SDL_JoystickDetachVirtual(first), 0); // the second moves to its place
        settle();
        QCOMPARE(PortIn(0x1F), uint8_t(0));
        QVERIFY(controllers.ControllerOpen());
        SDL_Joystick* other = SDL_JoystickOpen(0);
        SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
        settle();
        QCOMPARE(PortIn(0x1F), uint8_t(joystickRight));
        SDL_JoystickClose(other);
        SDL_JoystickDetachVirtual(0);
        settle();
        QVERIFY(!controllers.ControllerOpen());
        QCOMPARE(PortIn(0x1F), uint8_t(0));
    }
};

QTEST_MAIN(JoystickInputTest)
#include "joystick_input_test.moc"
