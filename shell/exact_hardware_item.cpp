/*
 * Keeps a checkable menu item and a status strip mark in step with hardware.exact. A click passes
 * through ChooseExactHardware and then updates the mark. A later refresh finds both widgets
 * through the window and changes no machine state.
 */
#include "shell/exact_hardware_item.h"

#include "shell/status_strip.h"
#include "spectrum/frame.h"

#include <QAction>
#include <QMenu>

namespace {
void ShowMark(StatusStrip& strip, bool on) {
    strip.SetMark(StatusStrip::exactTimingMark, on ? QStringLiteral("Exact timing") : QString(),
                  QStringLiteral("Exact"));
}
} // namespace

void AddExactHardwareItem(QMenu* options, StatusStrip* statusStrip) {
    options->addSeparator();
    QAction* item = options->addAction(QStringLiteral("&Exact Hardware Timing"));
    item->setObjectName(QStringLiteral("exactHardwareItem"));
    item->setCheckable(true);
    // The menu runs within the frame end, so the frame loop sees the change at the next frame.
    QObject::connect(item, &QAction::triggered, statusStrip, [statusStrip](bool on) {
        ChooseExactHardware(on);
        ShowMark(*statusStrip, on);
    });
    // setChecked emits toggled but not triggered, so setting the tick here does not run the
    // handler above.
    item->setChecked(hardware.exact);
    ShowMark(*statusStrip, hardware.exact);
}

void ShowExactHardwareState(QWidget* window) {
    // Found by object name, so this must match the one set in AddExactHardwareItem.
    if (auto* item = window->findChild<QAction*>(QStringLiteral("exactHardwareItem")))
        item->setChecked(hardware.exact);
    if (auto* strip = window->findChild<StatusStrip*>()) ShowMark(*strip, hardware.exact);
}
