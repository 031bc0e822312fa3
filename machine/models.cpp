#include "machine/models.h"

#include "machine/contention.h"
#include "machine/paging.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "processor/frame.h"
#include "processor/memory.h"
#include "tape/tape_deck.h"

#include <array>
#include <optional>

// Timing and memory map start as the 48K model's, so that the machine can run (and the
// sampling loop ends) even when the first selection names no known model.
int32_t currentModel = 0;
int32_t tstatesPerFrame = 69888;
int32_t tstatesPerSample = 158;
bool pagingEnabled = false;
int32_t screenBank = 5;
int32_t last7FFD = 0;
std::string statusModelText;

namespace {
struct ROMFile {
    const char* name;
    int bank;
};

struct Model {
    const char* name;
    int32_t tstatesPerFrame;
    int32_t tstatesPerSample;
    bool pagingEnabled;
    std::array<ROMFile, 4> romFiles; // read in this order; a null name ends the list
    std::array<uint8_t, 5> slots;
};

constexpr std::array<Model, 5> models = {{
    {"ZX Spectrum 48K", 69888, 158, false, {{{"/spectrum.rom", 8}}}, {8, 5, 1, 2, 8}},
    {"ZX Spectrum 128",
     70908,
     160,
     true,
     {{{"/zx128_1.rom", 9}, {"/zx128_0.rom", 8}}},
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +2",
     70908,
     160,
     true,
     {{{"/plus2_1.rom", 9}, {"/plus2_0.rom", 8}}},
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +2A",
     70908,
     160,
     true,
     {{{"/plus2a_3.rom", 11}, {"/plus2a_2.rom", 10}, {"/plus2a_1.rom", 9}, {"/plus2a_0.rom", 8}}},
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +3",
     70908,
     160,
     true,
     {{{"/plus3_3.rom", 11}, {"/plus3_2.rom", 10}, {"/plus3_1.rom", 9}, {"/plus3_0.rom", 8}}},
     {8, 5, 2, 0, 8}},
}};
} // namespace

void SelectModel(int32_t model) {
    currentModel = model;
    if (model < 0 || model >= int32_t(models.size())) {
        ShowStatusText("");
        return;
    }
    const Model& row = models[model];
    tstatesPerFrame = row.tstatesPerFrame;
    tstatesPerSample = row.tstatesPerSample;
    pagingEnabled = row.pagingEnabled;
    screenBank = 5;
    SelectUlaTiming(model);
    SelectContention(model);
    last1FFD = 0;
    // Exact, the paging registers are the hardware's, which the map above has just cleared; a
    // later 0x1FFD write must not bring back an earlier program's 0x7FFD bits.
    if (exactHardware) last7FFD = 0;
    for (size_t slot = 0; slot < row.slots.size(); ++slot)
        slotBank[slot] = row.slots[slot];
    const std::string folder = currentPlatform->ProgramFolder();
    for (const ROMFile& file : row.romFiles)
        if (file.name) LoadROMImage(folder + file.name, file.bank);
    ShowStatusText(row.name);
}

int32_t ReadModelSetting() {
    std::optional<int32_t> model = ReadSettingInteger("EmulatedModel");
    return model && *model >= 0 && *model < int32_t(models.size()) ? *model : 0;
}

void ShowStatusText(const std::string& text) {
    statusModelText = text;
    // An inserted tape shows its state beside the model's name.
    const std::string tape = TapeStatusText();
    currentPlatform->SetStatusText(tape.empty()   ? text
                                   : text.empty() ? tape
                                                  : text + statusPartSeparator + tape);
}
