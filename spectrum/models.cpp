#include "spectrum/models.h"

#include "machine/memory.h"
#include "machine/rom_images.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/status_text.h"
#include "sound/ay.h"
#include "sound/sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {
// The free images a 128K model runs on when the user's own set is not complete: Mirelt's own
// start-up ROM and the free 48K BASIC it calls into, both staged beside the program by the
// build. They go as a pair, never mixed with a user's images. The +2A/+3 get the BASIC as ROM 1
// too, so that they still reach it while they page as a 128 in the simplified timing.
constexpr std::array<ROMFile, 4> free128KROMs = {{{"/freebasic.rom", 9}, {"/startup128.rom", 8}}};
constexpr std::array<ROMFile, 4> freePlus3ROMs = {{{"/freebasic.rom", 11},
                                                   {"/startup128.rom", 10},
                                                   {"/freebasic.rom", 9},
                                                   {"/startup128.rom", 8}}};

// The ULA's timing (machine/ula_frame.h): 48K 224 T-states a line and 312 lines; the 128K
// models 228 and 311. A group pair is read inside the window in which the ULA holds the
// processor off the screen banks: 14335..14340 on the 48K, 14361..14366 on the 128 and +2; the
// +2A/+3 gate array holds it from 14367 to 14373 (its contention pattern 1, 0, 7, 6, 5, 4, 3, 2
// from 14365). So a screen write in the free T-states just before a window reaches the pair
// read in it, and one just after does not.
//
// Contention (machine/contention.h): 48K bank 5 at 0x4000; 128/+2 the odd banks; +2A/+3 banks
// 4..7, with the gate array's pattern, holding memory cycles only.
constexpr ContentionTiming contention48K = {14335,
                                            224,
                                            {6, 5, 4, 3, 2, 1, 0, 0},
                                            {false, false, false, false, false, true, false, false},
                                            false};
constexpr ContentionTiming contention128K = {14361,
                                             228,
                                             {6, 5, 4, 3, 2, 1, 0, 0},
                                             {false, true, false, true, false, true, false, true},
                                             false};
constexpr ContentionTiming contentionPlus3 = {14365,
                                              228,
                                              {1, 0, 7, 6, 5, 4, 3, 2},
                                              {false, false, false, false, true, true, true, true},
                                              true};

// Indexed by Model.
constexpr std::array<ModelFacts, modelCount> models = {{
    {"ZX Spectrum 48K",
     {{{"/spectrum.rom", 8}}},
     nullptr,
     {8, 5, 1, 2, 8},
     PagingKind::None,
     false,
     69888,
     158,
     32,
     {224, 14336, 14336},
     contention48K},
    {"ZX Spectrum 128",
     {{{"/zx128_1.rom", 9}, {"/zx128_0.rom", 8}}},
     &free128KROMs,
     {8, 5, 2, 0, 8},
     PagingKind::Port7FFD,
     true,
     70908,
     160,
     36,
     {228, 14364, 14364},
     contention128K},
    {"ZX Spectrum +2",
     {{{"/plus2_1.rom", 9}, {"/plus2_0.rom", 8}}},
     &free128KROMs,
     {8, 5, 2, 0, 8},
     PagingKind::Port7FFD,
     true,
     70908,
     160,
     36,
     {228, 14364, 14364},
     contention128K},
    {"ZX Spectrum +2A",
     {{{"/plus2a_3.rom", 11}, {"/plus2a_2.rom", 10}, {"/plus2a_1.rom", 9}, {"/plus2a_0.rom", 8}}},
     &freePlus3ROMs,
     {8, 5, 2, 0, 8},
     PagingKind::Plus3,
     true,
     70908,
     160,
     36,
     {228, 14364, 14367},
     contentionPlus3},
    {"ZX Spectrum +3",
     {{{"/plus3_3.rom", 11}, {"/plus3_2.rom", 10}, {"/plus3_1.rom", 9}, {"/plus3_0.rom", 8}}},
     &freePlus3ROMs,
     {8, 5, 2, 0, 8},
     PagingKind::Plus3,
     true,
     70908,
     160,
     36,
     {228, 14364, 14367},
     contentionPlus3},
}};

// A ROM file of a model that could not be read: its name in the program's folder and why.
struct MissingROM {
    std::string name;
    std::string reason; // empty when there is no such file
};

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

// The model's timing and memory map, its ROM images read unless told otherwise; the AY is left
// to the caller.
ROMOutcome SetUpDevices(Model model, bool readROMs = true) {
    hardware.model = model;
    const ModelFacts* row = FactsOf(model);
    if (!row) {
        // An edited setting can name no model: the machine keeps its timing and map and pages
        // as a 128 (no 0x1FFD), with the AY.
        hardware.pagingKind = PagingKind::Port7FFD;
        sampling.withAY = true;
        ShowStatusText("");
        return {};
    }
    frameClock.tstatesPerFrame = row->tstatesPerFrame;
    sampling.tstatesPerSample = row->tstatesPerSample;
    sampling.withAY = row->ay;
    hardware.pagingKind = row->pagingKind;
    paging.enabled = row->pagingKind != PagingKind::None;
    paging.screenBank = 5;
    SelectUlaTiming(row->ulaTiming);
    SelectContention(row->contention);
    paging.last1FFD = 0;
    // Exact, the paging registers are the hardware's, which the map above has just cleared; a
    // later 0x1FFD write must not bring back an earlier program's 0x7FFD bits.
    if (hardware.exact) paging.last7FFD = 0;
    for (size_t slot = 0; slot < row->slotBanks.size(); ++slot)
        paging.slotBank[slot] = row->slotBanks[slot];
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
    Model model;
    std::vector<MissingROM> missing;
};
std::optional<StandIn> SelectStandInFor(Model model) {
    constexpr Model freeROMModel = Model::Spectrum48K;
    if (model == freeROMModel) return std::nullopt;
    return StandIn{freeROMModel, SetUpDevices(freeROMModel).missing};
}

std::string FileList(const std::vector<MissingROM>& missing) {
    std::string list;
    for (const MissingROM& file : missing)
        list += "\n" + file.name + (file.reason.empty() ? "" : " (" + file.reason + ")");
    return list;
}

// One message for all the files of a model that failed, with the folder they are looked for in
// and what the machine does without them.
void ReportMissingROMs(Model model, const std::vector<MissingROM>& missing,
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

const ModelFacts* FactsOf(Model model) {
    const int32_t number = int32_t(model);
    return number >= 0 && number < modelCount ? &models[size_t(number)] : nullptr;
}

std::string ModelName(Model model) {
    const ModelFacts* row = FactsOf(model);
    return row ? row->name : "";
}

void SetUpModel(Model model) {
    const ROMOutcome outcome = SetUpDevices(model);
    NoteFreeROMs(outcome.replaced);
    if (!outcome.missing.empty()) ReportMissingROMs(model, outcome.missing, std::nullopt);
}

void SelectModel(Model model) {
    SetUpModel(model);
    AYSetSampleRate(MachineSampleRate());
}

void SetUpModelForROMImage(Model model) {
    SetUpDevices(model, false);
}

void SetUpStoredModel() {
    const Model model = ReadModelSetting();
    const ROMOutcome outcome = SetUpDevices(model);
    NoteFreeROMs(outcome.replaced);
    if (outcome.missing.empty()) return;
    const std::optional<StandIn> standIn = SelectStandInFor(model);
    ReportMissingROMs(model, outcome.missing, standIn);
}

Model ReadModelSetting() {
    std::optional<int32_t> model = ReadSettingInteger("EmulatedModel");
    return model && *model >= 0 && *model < modelCount ? Model(*model) : Model::Spectrum48K;
}

int32_t MachineSampleRate() {
    return int32_t(std::lround(double(realSpeedFramesPerSecond) * frameClock.tstatesPerFrame /
                               sampling.tstatesPerSample));
}

int32_t InterruptLength() {
    // A number that names no model runs as a 128K type.
    const ModelFacts* row = FactsOf(hardware.model);
    return (row ? row : &models[size_t(Model::Spectrum128)])->interruptLength;
}
