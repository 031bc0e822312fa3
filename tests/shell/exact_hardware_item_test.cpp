// The Options menu's exact-hardware item: read from the settings, stored when chosen, and shown
// in the status strip while on.
#include "shell_test_support.h"

#include "shell/exact_hardware_item.h"
#include "shell/main_window.h"
#include "spectrum/frame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// Checks that the global hardware.exact flag, the ExactHardware setting and the window's own
// display agree. One test starts from the menu item and follows the change out to the flag, the
// setting and the label; the other starts from a stored string and follows it through
// LoadExactHardwareSetting and ShowExactHardwareState. The flag outlives each window, so it is
// cleared before and after every test.
class ExactHardwareItemTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    RecordedWavePlatform platform;

    static QAction* Item(MainWindow& window) {
        // Index 1 is the second menu on the bar, so a menu inserted ahead of it would break this
        // lookup.
        QMenu* options = window.menuBar()->actions()[1]->menu();
        const QList<QAction*> items = options->actions();
        for (int i = 0; i < int(items.size()); ++i)
            if (items[i]->text() == QLatin1String("&Exact Hardware Timing")) {
                // Added after the items before it, after a separator.
                if (i == 0 || !items[i - 1]->isSeparator()) return nullptr;
                // Null stands for a misplaced item as well as a missing one, so the caller's
                // QVERIFY catches both.
                return items[i];
            }
        return nullptr;
    }
    static QLabel* Mark(MainWindow& window) {
        return window.findChild<QLabel*>(QStringLiteral("exactHardwareMark"));
    }

  private slots:
    void init() {
        currentPlatform = &platform;
        hardware.exact = false;
    }
    void cleanup() { hardware.exact = false; }

    void ChoosingTheItemSwitchesTheModeStoresItAndShowsIt() {
        MainWindow window;
        window.show();
        QAction* item = Item(window);
        QVERIFY(item);
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QVERIFY(!hardware.exact);
        QVERIFY(Mark(window) && Mark(window)->isHidden());

        item->trigger();
        QVERIFY(hardware.exact);
        QCOMPARE(settings.Value(QStringLiteral("ExactHardware")), QStringLiteral("1"));
        QVERIFY(Mark(window)->isVisible());
        QCOMPARE(Mark(window)->text(), QStringLiteral("Exact timing"));
        // At the strip's right end, clear of the longest model name on the left.
        window.SetStatusText(QStringLiteral("ZX Spectrum +2A"));
        const QLabel* status = window.findChild<QLabel*>(QStringLiteral("statusText"));
        // QRect::right() is x + width - 1: a label flush with the end of a 640-pixel strip gives
        // 639 and passes.
        QVERIFY(Mark(window)->geometry().right() < Mark(window)->parentWidget()->width());
        QVERIFY(Mark(window)->x() > status->geometry().right());

        item->trigger();
        QVERIFY(!hardware.exact);
        QCOMPARE(settings.Value(QStringLiteral("ExactHardware")), QStringLiteral("0"));
        QVERIFY(Mark(window)->isHidden());
    }

    // As the start does it: the stored setting read, then shown.
    void TheStoredSettingIsShownOnceRead() {
        // The order matters: "0" follows a row that left the flag on, so loading has to clear it
        // as well as set it.
        for (auto [stored, on] : {std::pair{"1", true}, std::pair{"yes", true},
                                  std::pair{"0", false}, std::pair{"maybe", false}}) {
            MainWindow window;
            settings.Set(QStringLiteral("ExactHardware"), QString::fromLatin1(stored));
            LoadExactHardwareSetting();
            ShowExactHardwareState(&window);
            QCOMPARE(hardware.exact, on);
            QCOMPARE(Item(window)->isChecked(), on);
            // This window is never shown, so isVisible() would be false in every row; isHidden()
            // still tells the label's own state.
            QCOMPARE(Mark(window)->isHidden(), !on);
        }
    }
};

QTEST_MAIN(ExactHardwareItemTest)
#include "exact_hardware_item_test.moc"
