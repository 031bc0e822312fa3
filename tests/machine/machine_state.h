#pragma once
// A freshly powered 48K machine for the tests: empty memory, 48K map and timing, all keys up,
// tables built, no screen marks.
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/models.h"
#include "machine/ports.h"
#include "processor/memory.h"
#include "support/machine_48k.h"

#include <cstring>

inline void ResetMachineState() {
    UseEmpty48KMemory();
    currentModel = 0;
    tstatesPerFrame = 69888;
    tstatesPerSample = 158;
    pagingEnabled = false;
    last7FFD = 0;
    aySelected = 0;
    beeperLevel = 0;
    ReleaseAllKeys();
    BuildColourTables();
    BuildScreenAddrTable();
    for (auto& line : screenDirty)
        line.fill(false);
    screenChanged = false;
    flashInverted = false;
    displayScaleX = displayScaleY = 1;
}

// The 128's map as SelectModel(1) leaves it, without reading ROM files.
inline void UseMachine128() {
    const uint8_t map128[5] = {8, 5, 2, 0, 8};
    std::memcpy(slotBank, map128, sizeof slotBank);
    currentModel = 1;
    pagingEnabled = true;
}
