#pragma once
// A freshly powered 48K machine for the tests: empty memory, 48K map and timing, all keys up,
// tables built, no screen marks.
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/rom_images.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/sampling.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"
#include "support/machine_48k.h"

#include <cstring>

inline void ResetMachineState() {
    UseEmpty48KMemory();
    hardware.model = Model(0);
    hardware.pagingKind = PagingKind::None;
    frameClock.tstatesPerFrame = 69888;
    sampling.tstatesPerSample = 158;
    paging.enabled = false;
    paging.last7FFD = 0;
    ay.selected = 0;
    beeper.level = 0;
    ReleaseAllKeys();
    BuildColourTables();
    BuildScreenAddrTable();
    for (auto& line : screen.dirty)
        line.fill(false);
    screen.changed = false;
    screen.flashInverted = false;
    displayScaleX = displayScaleY = 1;
}

// The 128's map as SelectModel(Model(1)) leaves it, without reading ROM files.
inline void UseMachine128() {
    const uint8_t map128[5] = {8, 5, 2, 0, 8};
    std::memcpy(paging.slotBank, map128, sizeof paging.slotBank);
    hardware.model = Model(1);
    hardware.pagingKind = PagingKind::Port7FFD;
    paging.enabled = true;
}
