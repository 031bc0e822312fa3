#pragma once
// The five models: one row each with every fact that differs between them, and the
// selection that sets the machine up for one.
#include "machine/contention.h"
#include "machine/hardware.h"
#include "machine/ula_frame.h"

#include <array>
#include <cstdint>
#include <string>

// A ROM image file of a model, in the program's folder, and the bank it is read into.
struct ROMFile {
    const char* name;
    int bank;
};

struct ModelFacts {
    const char* name; // "ZX Spectrum 48K" and so on
    // Read in this order; a null name ends the list.
    std::array<ROMFile, 4> romFiles;
    // What stands in, whole, for a set of the model's own that is not complete; or nothing.
    const std::array<ROMFile, 4>* freeROMs;
    std::array<uint8_t, 5> slotBanks; // the banks at 0x0000, 0x4000, 0x8000, 0xC000 and 0x10000
    PagingKind pagingKind;
    bool ay;
    int32_t tstatesPerFrame;
    int32_t tstatesPerSample;
    // T-states from the frame's start during which INT is active.
    int32_t interruptLength;
    UlaTiming ulaTiming;
    ContentionTiming contention;
};

// The row of a model; nothing for a number that names none.
const ModelFacts* FactsOf(Model model);

// "ZX Spectrum 48K" and so on; empty for a number that names no model.
std::string ModelName(Model model);
// Switches the running machine to the model (a snapshot's) and reads its ROM images. The files
// that cannot be read are named in one message; the model is selected all the same, with their
// banks as they were. The AY plays on at the model's sample rate.
void SelectModel(Model model);

// For a build of the machine (spectrum/reset.h), which sets the AY up afterwards: the model's
// map and timing and its ROM images, as SelectModel reads them; the model without its ROM files
// (the caller fills the ROM banks: a ROM image opened); the stored model, or, when its ROM
// images cannot all be read, the machine that stands in for it, with one message naming the
// missing files and the folder.
void SetUpModel(Model model);
void SetUpModelForROMImage(Model model);
void SetUpStoredModel();
// The stored EmulatedModel; a value that names no model reads as the 48K.
Model ReadModelSetting();

// Frames a second at real speed (20 ms a frame).
inline constexpr int32_t realSpeedFramesPerSecond = 50;
// The samples a second the selected model takes at real speed: its T-states a second divided
// by its T-states a sample (22 159 on the 128K types).
int32_t MachineSampleRate();
// T-states from the frame's start during which INT is active: the exact mode's frame loop
// accepts the interrupt at any instruction boundary before then.
int32_t InterruptLength();
