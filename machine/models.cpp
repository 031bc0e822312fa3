#include "machine/models.h"

#include "machine/contention.h"
#include "machine/memory.h"
#include "machine/paging.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "processor/frame.h"
#include "sound/ay.h"
#include "sound/sampling.h"
#include "tape/tape_deck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

// Timing and memory map start as the 48K model's, so that the machine can run (and the
// sampling loop ends) even when the first selection names no known model.
std::string statusModelText;

namespace {
struct ROMFile {
    const char* name;
    int bank;
};

// The free images a 128K model runs on when the user's own set is not complete: Mirelt's own
// start-up ROM and the free 48K BASIC it calls into, both staged beside the program by the
// build. They go as a pair, never mixed with a user's images. The +2A/+3 get the BASIC as ROM 1
// too, so that they still reach it while they page as a 128 in the simplified timing.
constexpr std::array<ROMFile, 4> free128KROMs = {{{"/freebasic.rom", 9}, {"/startup128.rom", 8}}};
constexpr std::array<ROMFile, 4> freePlus3ROMs = {{{"/freebasic.rom", 11},
                                                   {"/startup128.rom", 10},
                                                   {"/freebasic.rom", 9},
                                                   {"/startup128.rom", 8}}};

struct Model {
    const char* name;
    int32_t tstatesPerFrame;
    int32_t tstatesPerSample;
    bool pagingEnabled;
    std::array<ROMFile, 4> romFiles; // read in this order; a null name ends the list
    const std::array<ROMFile, 4>* freeROMs;
    std::array<uint8_t, 5> slots;
};

constexpr std::array<Model, modelCount> models = {{
    {"ZX Spectrum 48K", 69888, 158, false, {{{"/spectrum.rom", 8}}}, nullptr, {8, 5, 1, 2, 8}},
    {"ZX Spectrum 128",
     70908,
     160,
     true,
     {{{"/zx128_1.rom", 9}, {"/zx128_0.rom", 8}}},
     &free128KROMs,
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +2",
     70908,
     160,
     true,
     {{{"/plus2_1.rom", 9}, {"/plus2_0.rom", 8}}},
     &free128KROMs,
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +2A",
     70908,
     160,
     true,
     {{{"/plus2a_3.rom", 11}, {"/plus2a_2.rom", 10}, {"/plus2a_1.rom", 9}, {"/plus2a_0.rom", 8}}},
     &freePlus3ROMs,
     {8, 5, 2, 0, 8}},
    {"ZX Spectrum +3",
     70908,
     160,
     true,
     {{{"/plus3_3.rom", 11}, {"/plus3_2.rom", 10}, {"/plus3_1.rom", 9}, {"/plus3_0.rom", 8}}},
     &freePlus3ROMs,
     {8, 5, 2, 0, 8}},
}};

// A ROM file of a model that could not be read: its name in the program's folder and why.
struct MissingROM {
    std::string name;
    std::string reason; // empty when there is no such file
};

const Model* ModelRow(int32_t model) {
    return model >= 0 && model < int32_t(models.size()) ? &models[size_t(model)] : nullptr;
}

// What reading a model's ROM images came to: the files that could not be used, or, where the
// free images stand in for the model's own, the files that made them.
struct ROMOutcome {
    std::vector<MissingROM> missing, replaced;
};

// Reads each file into its bank; returns those that failed.
std::vector<MissingROM> ReadROMFiles(const std::array<ROMFile, 4>& files,
                                     const std::string& folder) {
    std::vector<MissingROM> failed;
    for (const ROMFile& file : files) {
        if (!file.name) break;
        if (std::optional<ROMFileFailure> failure = LoadROMImage(folder + file.name, file.bank))
            failed.push_back({file.name + 1, failure->reason}); // without the leading "/"
    }
    std::sort(failed.begin(), failed.end(),
              [](const MissingROM& a, const MissingROM& b) { return a.name < b.name; });
    return failed;
}

// The model's timing and memory map, its ROM images read unless told otherwise.
ROMOutcome SetUpModel(int32_t model, bool readROMs = true) {
    hardware.model = model;
    const Model* row = ModelRow(model);
    if (!row) {
        ShowStatusText("");
        return {};
    }
    frameClock.tstatesPerFrame = row->tstatesPerFrame;
    sampling.tstatesPerSample = row->tstatesPerSample;
    memory.pagingEnabled = row->pagingEnabled;
    memory.screenBank = 5;
    SelectUlaTiming(model);
    SelectContention(model);
    memory.last1FFD = 0;
    // Exact, the paging registers are the hardware's, which the map above has just cleared; a
    // later 0x1FFD write must not bring back an earlier program's 0x7FFD bits.
    if (hardware.exact) memory.last7FFD = 0;
    for (size_t slot = 0; slot < row->slots.size(); ++slot)
        memory.slotBank[slot] = row->slots[slot];
    AYSetSampleRate(MachineSampleRate());
    const std::string folder = currentPlatform->ProgramFolder();
    ROMOutcome outcome;
    if (!readROMs) {
        ShowStatusText(row->name);
        return outcome;
    }
    outcome.missing = ReadROMFiles(row->romFiles, folder);
    // The user's own images are always preferred; a set that is not complete gives way whole.
    if (!outcome.missing.empty() && row->freeROMs && ReadROMFiles(*row->freeROMs, folder).empty())
        std::swap(outcome.missing, outcome.replaced);
    ShowStatusText(row->name);
    return outcome;
}

// What runs when a model's own ROM images cannot all be read. The one free ROM today is the
// 48K's (spectrum.rom, which the build stages beside the program), so every other model gives
// way to the 48K on it. A free ROM for a model itself belongs here: with one, that model runs
// on it instead. Returns the model that runs and the failures of its own files, or nothing
// when no other machine can stand in.
struct StandIn {
    int32_t model;
    std::vector<MissingROM> missing;
};
std::optional<StandIn> SelectStandInFor(int32_t model) {
    constexpr int32_t freeROMModel = 0;
    if (model == freeROMModel) return std::nullopt;
    return StandIn{freeROMModel, SetUpModel(freeROMModel).missing};
}

std::string FileList(const std::vector<MissingROM>& missing) {
    std::string list;
    for (const MissingROM& file : missing)
        list += "\n" + file.name + (file.reason.empty() ? "" : " (" + file.reason + ")");
    return list;
}

// One message for all the files of a model that failed, with the folder they are looked for in
// and what the machine does without them.
void ReportMissingROMs(int32_t model, const std::vector<MissingROM>& missing,
                       const std::optional<StandIn>& standIn) {
    const bool unusable = std::any_of(missing.begin(), missing.end(),
                                      [](const MissingROM& file) { return !file.reason.empty(); });
    const bool one = missing.size() == 1;
    const std::string name = ModelName(model);
    std::string text = "Mirelt looks for the ROM " + std::string(one ? "image" : "images") +
                       " of the " + name + " in\n" + currentPlatform->ProgramFolder() + "\nand " +
                       (one ? "this one is " : "these are ") +
                       (unusable ? "missing or cannot be used:\n" : "missing:\n") +
                       FileList(missing) + "\n\n";
    if (!standIn) {
        text += "The " + name + " runs without " + (one ? "it" : "them") + " and may not work.";
    } else {
        const std::string standInName = ModelName(standIn->model);
        text += "The " + standInName + " runs instead.";
        if (!standIn->missing.empty())
            text += " Its own ROM image is missing as well:\n" + FileList(standIn->missing) +
                    "\n\nso it has no ROM to run until one is opened with File > Open.";
    }
    text += std::string("\n\nPut the missing ROM ") + (one ? "image" : "images") +
            " in that folder under " + (one ? "this name" : "these names") + " to run the " + name +
            ".";
    currentPlatform->ShowMessage(text, MessageIcon::Exclamation);
}
// A short note, not a message to answer: running on the free images is a fine way to use the
// machine, not a fault.
void NoteFreeROMs(const std::vector<MissingROM>& replaced) {
    if (replaced.empty()) return;
    std::string names;
    for (const MissingROM& file : replaced)
        names += (names.empty() ? "" : ", ") + file.name +
                 (file.reason.empty() ? "" : " (" + file.reason + ")");
    currentPlatform->ShowStatusNotice("Using the free start-up ROM: no " + names + " in " +
                                      currentPlatform->ProgramFolder());
}
} // namespace

std::string ModelName(int32_t model) {
    const Model* row = ModelRow(model);
    return row ? row->name : "";
}

void SelectModel(int32_t model) {
    const ROMOutcome outcome = SetUpModel(model);
    NoteFreeROMs(outcome.replaced);
    if (!outcome.missing.empty()) ReportMissingROMs(model, outcome.missing, std::nullopt);
}

void SelectModelForROMImage(int32_t model) {
    SetUpModel(model, false);
}

void SelectStoredModel() {
    const int32_t model = ReadModelSetting();
    const ROMOutcome outcome = SetUpModel(model);
    NoteFreeROMs(outcome.replaced);
    if (outcome.missing.empty()) return;
    const std::optional<StandIn> standIn = SelectStandInFor(model);
    ReportMissingROMs(model, outcome.missing, standIn);
}

int32_t ReadModelSetting() {
    std::optional<int32_t> model = ReadSettingInteger("EmulatedModel");
    return model && *model >= 0 && *model < int32_t(models.size()) ? *model : 0;
}

int32_t MachineSampleRate() {
    return int32_t(std::lround(double(realSpeedFramesPerSecond) * frameClock.tstatesPerFrame /
                               sampling.tstatesPerSample));
}

void ShowStatusText(const std::string& text) {
    statusModelText = text;
    // An inserted tape shows its state beside the model's name.
    const std::string tape = TapeStatusText();
    currentPlatform->SetStatusText(tape.empty()   ? text
                                   : text.empty() ? tape
                                                  : text + statusPartSeparator + tape);
}
