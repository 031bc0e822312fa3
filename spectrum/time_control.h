#pragma once
// What the desktop asks of the machine's time: rewind kept or not and its key held, frames of
// run-ahead, and single frames while paused. The frame loop reads these; they are no part of
// the machine's state, as the speed is not.
#include <cstdint>

inline constexpr int32_t mostRunAheadFrames = 4;

struct TimeControl {
    // The last minute of play is kept (Rewind, on unless the setting says otherwise). Off until
    // the settings are read, so that runs without a window keep no history.
    bool rewindOn = false;
    bool rewindHeld = false;     // the rewind key is down: frames run backwards
    int32_t runAheadFrames = 0;  // 0 (off) to mostRunAheadFrames (RunAhead)
    int32_t framesToAdvance = 0; // frames to run while paused, each shown, their sound muted
};
extern TimeControl timeControl;

// The stored Rewind and RunAhead settings into timeControl.
void LoadTimeControlSettings();
// Each sets the choice from the next frame on and stores it.
void ChooseRewind(bool on);
void ChooseRunAhead(int32_t frames);
