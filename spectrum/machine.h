#pragma once
// The whole machine as one value: every device's state, as the live devices hold it in their
// globals. Capture copies the live machine into a value, Restore puts one back; a second
// machine runs by being restored into the live devices, run, captured and swapped out again.
#include "machine/hardware.h"
#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/screen_marks.h"
#include "machine/ula_frame.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/sampling.h"
#include "spectrum/auto_load.h"
#include "tape/tape_deck.h"

// Settings read into the devices (exact mode, joystick type, the tape's choices) are part of
// it; the window, the audio device and the settings store are not. The tape's blocks are
// shared, never copied: a value holds the same immutable list as the deck it came from.
struct Machine {
    Z80 cpu;
    FrameClock frameClock;
    Hardware hardware;
    Memory memory;
    Paging paging;
    Ula ula;
    Screen screen;
    Keyboard keyboard;
    Joystick joystick;
    Beeper beeper;
    AY ay;
    Sampling sampling;
    TapeDeck tape;
    AutoLoad autoLoad;

    bool operator==(const Machine&) const = default;
};

// The live machine into a value the caller keeps (a value is large: hold it on the heap and
// reuse it, so that capturing allocates nothing).
void Capture(Machine& value);
// The value into the live machine, with what is derived from it (the contention tables of its
// model) rebuilt; the next frame end shows its whole picture.
void Restore(const Machine& value);
