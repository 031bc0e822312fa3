#pragma once
// Options > Sound: Mono, ABC Stereo or ACB Stereo, stored under "AYStereo" (0, 1, 2).
class QMenu;
class QWidget;

// Adds the submenu to the end of `options`.
void AddStereoMenu(QMenu* options);
// The stored choice into the window's menu and the sound output; at start, before the sound
// device opens.
void ReadStereoSetting(QWidget* window);
