/*
 * Holds the time choices and writes each change straight to the settings.
 */
#include "spectrum/time_control.h"

#include "platform/settings.h"

#include <algorithm>

TimeControl timeControl;

void LoadTimeControlSettings() {
    timeControl.rewindOn = ReadSettingFlag("Rewind", true);
    timeControl.runAheadFrames = ReadSettingInRange("RunAhead", 0, 0, mostRunAheadFrames);
}

void ChooseRewind(bool on) {
    timeControl.rewindOn = on;
    // Otherwise a key still down would leave rewinding on with rewind switched off.
    if (!on) timeControl.rewindHeld = false;
    SaveSettingNumber("Rewind", on ? 1 : 0);
}

void ChooseRunAhead(int32_t frames) {
    // A choice of 7 is kept and stored as 4.
    timeControl.runAheadFrames = std::clamp(frames, 0, mostRunAheadFrames);
    SaveSettingNumber("RunAhead", timeControl.runAheadFrames);
}
