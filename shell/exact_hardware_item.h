#pragma once
// The Options menu's "Exact Hardware Timing" item and the mark the status strip shows while the
// mode is on.
class QMenu;
class QWidget;

// Reads the stored setting into the machine, then adds the item (after a separator) and the
// mark (at the strip's right end).
void AddExactHardwareItem(QMenu* options, QWidget* statusStrip);
