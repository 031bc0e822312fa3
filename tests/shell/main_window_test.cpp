// The main window: menus, layout, border, picture blits and the keyboard.
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"

#include "machine/keyboard.h"
#include "processor/execute.h"
#include "shell/display_widget.h"
#include "shell/main_window.h"
#include "spectrum/ports.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class MainWindowTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    ScriptedPrompts prompts;
    RecordedWavePlatform platform;

  private slots:
    void init() { currentPlatform = &platform; }

    void MenusHaveTheirCaptionsAndAccessKeys() {
        MainWindow window;
        const QList<QAction*> menus = window.menuBar()->actions();
        QStringList captions;
        for (QAction* menu : menus)
            captions << menu->text();
        QCOMPARE(captions,
                 (QStringList{"&File", "&Options", "&Tape", "&Record", "&Debug", "&Help"}));

        const std::array<QStringList, 3> items = {
            QStringList{"&Open...", "&Save As...", "-", "&Reset Spectrum", "-", "E&xit"},
            QStringList{"&General Settings...", "&Display..."},
            QStringList{"Spectrum &Keyboard...", "-", "&About Mirelt..."}};
        // The Tape, Record and Debug menus stand before Help.
        const std::array<int, 3> menuOf = {0, 1, 5};
        for (int m = 0; m < 3; ++m) {
            const QStringList& expected = items[size_t(m)];
            QStringList found;
            int position = 0;
            for (QAction* item : menus[menuOf[size_t(m)]]->menu()->actions()) {
                found << (item->isSeparator() ? QStringLiteral("-") : item->text());
                // The control-array index of an item is its position, separators counted.
                ++position;
                if (!item->isSeparator() && position <= expected.size())
                    QCOMPARE(item->data().toInt(), position);
            }
            // Items added later follow the listed ones, after a separator.
            QCOMPARE(found.mid(0, expected.size()), expected);
            if (found.size() > expected.size()) QCOMPARE(found[expected.size()], QString("-"));
        }
        QCOMPARE(QKeySequence::mnemonic(menus[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
        QCOMPARE(QKeySequence::mnemonic(menus[0]->menu()->actions()[5]->text()),
                 QKeySequence(Qt::ALT | Qt::Key_X));
    }

    // The picture sits at 12, 16 with 12 pixels of border right and below and the status
    // strip under that, for every display size.
    void LayoutFollowsTheDisplaySize() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        for (auto [width, height] : {std::pair{256, 192}, {512, 384}, {768, 576}, {512, 192}}) {
            platform.SetPictureSize(width, height);
            platform.SetWindowClientWidth(width + 24);
            platform.SetWindowClientHeight(height + 28);
            QCoreApplication::processEvents();
            QCOMPARE(window.Display().geometry(), QRect(12, 16, width, height));
            QCOMPARE(window.centralWidget()->size(), QSize(width + 24, height + 28 + 25));
            auto* strip = window.centralWidget()->findChild<QWidget*>("statusStrip");
            QCOMPARE(strip->geometry(), QRect(0, height + 28, width + 24, 25));
        }
    }

    void BorderIsTheBackgroundAroundThePicture() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        platform.SetBackgroundColour(0x00C0C0); // yellow: red 192, green 192
        QCOMPARE(platform.BackgroundColour(), 0x00C0C0u);
        const QImage shot = window.centralWidget()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(6, 100)), QColor(192, 192, 0));
        QCOMPARE(QColor(shot.pixel(12 + 256 + 5, 16 + 192 + 5)), QColor(192, 192, 0));
        // The status strip keeps the system's colour.
        QVERIFY(QColor(shot.pixel(200, 192 + 28 + 12)) != QColor(192, 192, 0));
    }

    void BlitScalesTheChangedRectangleOnly() {
        MainWindow window;
        platform.AttachWindow(&window);
        std::array<uint8_t, 256 * 192> pixels{};
        std::array<uint32_t, 16> palette{};
        palette[1] = 0xC00000; // blue
        palette[2] = 0x0000FF; // bright red
        for (int y = 10; y < 20; ++y)
            for (int x = 16; x < 24; ++x)
                pixels[size_t(y * 256 + x)] = uint8_t(x == 16 ? 2 : 1);
        pixels[0] = 2; // outside the rectangle: must not be drawn
        platform.SetPictureSize(512, 576);
        platform.BlitPicture(pixels.data(), 256, 192, palette.data(), 16, 10, 8, 10, 2, 3);
        const QImage& picture = window.Display().Picture();
        QCOMPARE(picture.size(), QSize(512, 576));
        QCOMPARE(QColor(picture.pixel(32, 30)), QColor(255, 0, 0));
        QCOMPARE(QColor(picture.pixel(33, 59)), QColor(255, 0, 0));
        QCOMPARE(QColor(picture.pixel(34, 30)), QColor(0, 0, 192));
        QCOMPARE(QColor(picture.pixel(47, 59)), QColor(0, 0, 192));
        QCOMPARE(QColor(picture.pixel(48, 30)), QColor(0, 0, 0));
        QCOMPARE(QColor(picture.pixel(40, 60)), QColor(0, 0, 0));
        QCOMPARE(QColor(picture.pixel(0, 0)), QColor(0, 0, 0));
    }

    // A stored size outside the dialog's choices leaves the scale unset; the picture still shows.
    void BlitWithoutAScaleDrawsAtOneToOne() {
        MainWindow window;
        platform.AttachWindow(&window);
        std::array<uint8_t, 256 * 192> pixels{};
        std::array<uint32_t, 16> palette{};
        palette[2] = 0x0000FF;
        pixels[size_t(5 * 256 + 7)] = 2;
        platform.SetPictureSize(300, 200);
        platform.BlitPicture(pixels.data(), 256, 192, palette.data(), 0, 0, 256, 192, 0, 0);
        const QImage& picture = window.Display().Picture();
        QCOMPARE(QColor(picture.pixel(7, 5)), QColor(255, 0, 0));
        QCOMPARE(QColor(picture.pixel(8, 5)), QColor(0, 0, 0));
    }

    void CaptionAndStatusText() {
        MainWindow window;
        platform.AttachWindow(&window);
        platform.SetCaption("Mirelt - GAME.SNA");
        platform.SetStatusText("ZX Spectrum 128");
        QCOMPARE(window.windowTitle(), QString("Mirelt - GAME.SNA"));
        QCOMPARE(window.StatusText(), QString("ZX Spectrum 128"));
    }

    // Key events anywhere in the window reach keyboard.rows; Alt key-downs do not, key-ups do.
    void KeysReachTheKeyboardMatrix() {
        MainWindow window;
        window.show();
        ReleaseAllKeys();
        // Sent one by one, as the window system delivers them, a frame apart.
        auto send = [](QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers held) {
            QKeyEvent event(type, key, held);
            QCoreApplication::sendEvent(to, &event);
            KeyboardFrameEnd();
        };
        send(&window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(keyboard.rows[1], uint8_t(0xFE));
        send(window.centralWidget(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(keyboard.rows[0], uint8_t(0xFE)); // CAPS SHIFT
        send(&window, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(keyboard.rows[0], uint8_t(0xFF));

        // With Alt held, nothing changes on key-down, not even CAPS SHIFT.
        send(&window, QEvent::KeyPress, Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(keyboard.rows[1], uint8_t(0xFE));
        QCOMPARE(keyboard.rows[0], uint8_t(0xFF));
        // The key-up is applied with its shift state: A released, CAPS SHIFT pressed.
        send(&window, QEvent::KeyRelease, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(keyboard.rows[1], uint8_t(0xFF));
        QCOMPARE(keyboard.rows[0], uint8_t(0xFE));
        send(&window, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(keyboard.rows[0], uint8_t(0xFF));

        // Once Alt has given the menu bar the keyboard, its keys are the menu bar's.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        send(window.centralWidget(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        send(window.centralWidget(), QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QVERIFY(window.menuBar()->hasFocus());
        send(window.menuBar(), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(keyboard.rows[4], uint8_t(0xFF));
        QCOMPARE(keyboard.rows[0], uint8_t(0xFF));
        QVERIFY(QApplication::activePopupWidget()); // the File menu opened
        send(QApplication::activePopupWidget(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape leaves the menu bar holding the keyboard; the keys it does not use travel on
        // to the main window itself, and still are not the Spectrum's.
        QVERIFY(window.menuBar()->hasFocus());
        send(window.menuBar(), QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
        QCOMPARE(keyboard.rows[2], uint8_t(0xFF));
        send(window.menuBar(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!window.menuBar()->hasFocus());

        send(window.Display().parentWidget(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(keyboard.rows[6], uint8_t(0xFE));
        send(&window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(keyboard.rows[6], uint8_t(0xFF));
    }

    // Qt repeats a held key as release and press pairs; the key stays down throughout.
    void AutoRepeatKeepsTheKeyDown() {
        MainWindow window;
        window.show();
        ReleaseAllKeys();
        QTest::keyPress(&window, Qt::Key_Q);
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &repeatUp);
        QCOMPARE(keyboard.rows[2], uint8_t(0xFE));
        QTest::keyRelease(&window, Qt::Key_Q);
        KeyboardFrameEnd();
        QCOMPARE(keyboard.rows[2], uint8_t(0xFF));
    }

    // A key let go while the keyboard is elsewhere must not stay down in the Spectrum.
    void KeysGoUpWhenTheWindowLosesTheKeyboard() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMenu* fileMenu = window.menuBar()->actions().first()->menu();
        QDialog dialog(&window);
        const std::vector<std::pair<const char*, std::function<void()>>> elsewhere = {
            {"menu bar", [&] { window.menuBar()->setFocus(Qt::ShortcutFocusReason); }},
            {"menu", [&] { fileMenu->popup(window.pos()); }},
            {"keyboard window", [&] { window.OpenKeyboardWindow(); }},
            {"dialog", [&] { dialog.open(); }},
        };
        for (const auto& [where, takeTheKeyboard] : elsewhere) {
            ReleaseAllKeys();
            window.centralWidget()->setFocus();
            QTest::keyPress(&window, Qt::Key_Q);
            KeyboardFrameEnd();
            QCOMPARE(keyboard.rows[2], uint8_t(0xFE));
            takeTheKeyboard();
            const bool up = QTest::qWaitFor([] {
                KeyboardFrameEnd();
                return keyboard.rows[2] == 0xFF;
            });
            QVERIFY2(up, where);
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other != &window) other->hide();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    }

    // Options > PC Symbols on Shifted Digits: Shift+2 types @ (SYMBOL SHIFT + 2) instead of
    // CAPS LOCK (CAPS SHIFT + 2). The choice is stored at once and the item shows it.
    void PcSymbolsItemChangesWhatShiftedDigitsType() {
        MainWindow window;
        window.show();
        QMenu* options = window.menuBar()->actions()[1]->menu();
        QAction* item = nullptr;
        for (QAction* action : options->actions())
            if (action->text() == QLatin1String("PC S&ymbols on Shifted Digits")) item = action;
        QVERIFY(item && item->isCheckable());
        // The rows while Shift+2 is down.
        auto typeShift2 = [&] {
            ReleaseAllKeys();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier, QStringLiteral("@"));
            QCoreApplication::sendEvent(&window, &down);
            const std::array<uint8_t, 8> rows = keyboard.rows;
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_At, Qt::ShiftModifier, QStringLiteral("@"));
            QCoreApplication::sendEvent(&window, &up);
            return rows;
        };
        std::array<uint8_t, 8> rows = typeShift2();
        QCOMPARE(rows[0], uint8_t(0xFE)); // CAPS SHIFT
        QCOMPARE(rows[3], uint8_t(0xFD)); // 2
        QCOMPARE(rows[7], uint8_t(0xFF));

        item->trigger();
        QCOMPARE(settings.Value("PCSymbolsOnShiftedDigits"), QString("1"));
        rows = typeShift2();
        QCOMPARE(rows[0], uint8_t(0xFF));
        QCOMPARE(rows[3], uint8_t(0xFD));
        QCOMPARE(rows[7], uint8_t(0xFD)); // SYMBOL SHIFT
        emit options->aboutToShow();
        QVERIFY(item->isChecked());

        item->trigger();
        QCOMPARE(settings.Value("PCSymbolsOnShiftedDigits"), QString("0"));
        QCOMPARE(typeShift2()[0], uint8_t(0xFE));
    }

    // Ctrl+O, Ctrl+S and Ctrl+Q are shown on the File menu's items and work with the left
    // Ctrl; with the right Ctrl they are the Spectrum's SYMBOL SHIFT combinations.
    void TheLeftCtrlGivesTheMenusTheirShortcutsTheRightOneTheSpectrum() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMenu* file = window.menuBar()->actions()[0]->menu();
        QStringList shortcuts;
        for (int index : {0, 1, 5})
            shortcuts << file->actions()[index]->shortcut().toString();
        QCOMPARE(shortcuts, (QStringList{"Ctrl+O", "Ctrl+S", "Ctrl+Q"}));

        auto ctrl = [&](bool down, quint32 keysym) {
            QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                            down ? Qt::ControlModifier : Qt::NoModifier, 0, keysym, 0);
            QCoreApplication::sendEvent(window.centralWidget(), &event);
        };
        constexpr quint32 rightCtrl = 0xFFE4, leftCtrl = 0xFFE3;
        ReleaseAllKeys();
        ctrl(true, rightCtrl);
        // As the window system sends them: the shortcut check first, Ctrl not pressed again.
        QTest::simulateEvent(window.centralWidget(), true, Qt::Key_Q, Qt::ControlModifier,
                             QString(), false);
        KeyboardFrameEnd();                        // SYMBOL SHIFT had its frame; Q comes now
        QCOMPARE(keyboard.rows[2], uint8_t(0xFE)); // Q
        QCOMPARE(keyboard.rows[7], uint8_t(0xFD)); // SYMBOL SHIFT
        QTest::simulateEvent(window.centralWidget(), false, Qt::Key_Q, Qt::ControlModifier,
                             QString(), false);
        ctrl(false, rightCtrl);
        QVERIFY(window.isVisible());

        ctrl(true, leftCtrl);
        QTest::simulateEvent(window.centralWidget(), true, Qt::Key_Q, Qt::ControlModifier,
                             QString(), false);
        QVERIFY(!window.isVisible()); // File > Exit
        machineStopRequested = false;
    }

    void KeyboardWindowIsOneModelessCopy() {
        MainWindow window;
        window.show();
        QWidget* first = reinterpret_cast<QWidget*>(window.OpenKeyboardWindow());
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->windowTitle(), QString("Mirelt - Spectrum keyboard layout"));
        QCOMPARE(first->findChild<QLabel*>()->size(), QSize(551, 338)); // the picture
        QVERIFY(first->findChild<QLabel*>("keyMap")->text().contains("EDIT"));
        QVERIFY(first->height() > 338);
        first->close();
        QCOMPARE(reinterpret_cast<QWidget*>(window.OpenKeyboardWindow()), first);
        QVERIFY(first->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
