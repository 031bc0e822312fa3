#pragma once
// The Options menu's "Exact Hardware Timing" item and the mark the status strip shows while the
// mode is on.
class QMenu;
class QWidget;
class StatusStrip;

// Adds the item (after a separator) and its mark at the strip's right end.
void AddExactHardwareItem(QMenu* options, StatusStrip* statusStrip);
// Shows hardware.exact as it now stands in the window's item and mark (once the stored setting
// has been read at the start).
void ShowExactHardwareState(QWidget* window);
