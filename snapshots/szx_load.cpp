// The running machine from a ZX-State file: the file is read and checked whole, Mirelt's own
// block included, before anything in the machine changes.
#include "snapshots/szx.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/paging.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "snapshots/snapshot_file.h"
#include "snapshots/szx_file.h"
#include "snapshots/szx_own_state.h"
#include "sound/ay.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <memory>

namespace {

constexpr uint8_t haltOpcode = 0x76;

// A 16K Spectrum's programs run on the 48K, whose upper 32K they never see.
Model ModelOf(SzxMachine machine) {
    switch (machine) {
    case SzxMachine::Spectrum128: return Model::Spectrum128;
    case SzxMachine::Plus2: return Model::Plus2;
    case SzxMachine::Plus2A: return Model::Plus2A;
    case SzxMachine::Plus3: return Model::Plus3;
    default: return Model::Spectrum48K;
    }
}

// What the format's layer lets through but no Z80 can hold.
bool CheckProcessor(const SzxProcessor& cpu, std::string& reason) {
    if (cpu.im <= 2) return true;
    reason = "its Z80R block gives interrupt mode " + std::to_string(cpu.im) +
             "; the Z80 has modes 0 to 2";
    return false;
}

void ApplyMemory(const SzxSnapshot& s, const ModelFacts& row) {
    if (row.pagingKind != PagingKind::None) {
        for (int page = 0; page < szxPageCount; ++page)
            std::copy(s.pages[size_t(page)]->begin(), s.pages[size_t(page)]->end(),
                      memory.banks[page]);
        return;
    }
    // Pages 5, 2 and 0 are the 48K's 0x4000, 0x8000 and 0xC000.
    constexpr int pageAtSlot[] = {-1, 5, 2, 0};
    for (int slot = 1; slot < 4; ++slot) {
        uint8_t* bank = memory.banks[row.slotBanks[size_t(slot)]];
        const std::optional<SzxPage>& page = s.pages[size_t(pageAtSlot[slot])];
        if (page)
            std::copy(page->begin(), page->end(), bank);
        else
            std::fill(bank, bank + szxPageSize, uint8_t(0));
    }
}

void ApplyPaging(const SzxUla& ula, const ModelFacts& row) {
    if (row.pagingKind == PagingKind::None) {
        std::copy(row.slotBanks.begin(), row.slotBanks.end(), paging.slotBank);
        paging.screenBank = 5;
        paging.enabled = false;
        paging.last7FFD = paging.last1FFD = 0;
        return;
    }
    // The file's paging applies even when the running program had locked it. The screen
    // bank is set first, so that the write does not draw the frame so far with it.
    paging.enabled = true;
    paging.screenBank = (ula.port7FFD & 0x08) ? 7 : 5;
    paging.last1FFD = row.pagingKind == PagingKind::Plus3 ? ula.port1FFD : 0;
    WritePagingPort(ula.port7FFD);
}

// The registers are written as the program wrote them: a shape in register 13 starts the
// envelope again, as the chip does on such a write.
void ApplyAy(const std::optional<SzxAy>& file, const ModelFacts& row) {
    if (!row.ay) return;
    if (!file) {
        AYReset();
        ay.selected = 0;
        return;
    }
    for (int32_t reg = 0; reg < 16; ++reg)
        AYWriteRegister(reg, file->registers[size_t(reg)]);
    ay.selected = file->selected & 0x0F;
}

void ApplyProcessor(const SzxProcessor& f) {
    ForgetInstructionHistory();
    SetAF(f.af);
    SetBC(f.bc);
    cpu.de = f.de;
    cpu.hl = f.hl;
    cpu.altAF = f.altAF;
    cpu.altBC = f.altBC;
    cpu.altDE = f.altDE;
    cpu.altHL = f.altHL;
    cpu.ix = f.ix;
    cpu.iy = f.iy;
    cpu.sp = f.sp;
    cpu.pc = f.pc;
    cpu.i = f.i;
    cpu.rLow = f.r & 0x7F;
    cpu.rHigh = f.r & 0x80;
    cpu.iff1 = f.iff1;
    cpu.iff2 = f.iff2;
    cpu.im = f.im;
    cpu.wz = f.memptr;
    cpu.qIsF = f.flagsWritten;
    cpu.afterEI = f.eiLast;
    // Mirelt keeps a halted PC on its HALT; files keep it after the HALT (as the chip does,
    // and as Mirelt writes them) or on it.
    if (f.halted) {
        if (ReadByte(uint16_t(f.pc - 1)) == haltOpcode) cpu.pc = uint16_t(f.pc - 1);
        cpu.halted = ReadByte(cpu.pc) == haltOpcode;
    }
}

// The frame T-state in the frame the machine runs now: at a frame's end (a load from a menu)
// the counter is about to be taken back by a frame.
void ApplyFrameTstate(uint32_t frameTstate) {
    const int32_t perFrame = frameClock.tstatesPerFrame;
    const int32_t into = int32_t(frameTstate % uint32_t(perFrame));
    const int32_t counter = frameClock.tstateCounter >= 0 ? into : into - perFrame;
    frameClock.tstateFrameBase += frameClock.tstateCounter - counter;
    frameClock.tstateCounter = counter;
}

void ApplyUla(const SzxUla& file) {
    SetBorderColour(file.border & 7);
    ula.output = (file.portFE & 0xF8) | (file.border & 7);
    beeper.level = beeper.levelBefore = BeeperLevelOf(uint8_t(ula.output));
}

void ApplySzx(const SzxSnapshot& s, Model model, const Machine* own, const std::string& path) {
    hardware.asReset = false;
    if (hardware.model != model) SelectModel(model);
    const ModelFacts& row = *FactsOf(model);
    ApplyMemory(s, row);
    ApplyPaging(s.ula, row);
    ApplyAy(s.ay, row);
    ApplyProcessor(s.cpu);
    ApplyFrameTstate(s.cpu.frameTStates);
    ApplyUla(s.ula);
    if (own) {
        ApplyOwnState(*own);
    } else {
        // The frame the beam draws starts afresh from the loaded machine.
        ForgetUlaFrame();
    }
    MarkAllDirty();
    ShowSnapshotCaption(path);
    RefreshScreen();
    ReleaseAllKeys();
    currentPlatform->ProcessEvents();
}

} // namespace

bool LoadSZXFromBytes(std::span<const uint8_t> file, const std::string& path) {
    // Large enough to be worth keeping off the stack.
    auto snapshot = std::make_unique<SzxSnapshot>();
    std::string reason;
    bool loaded = ParseSzx(file, *snapshot, reason) && CheckProcessor(snapshot->cpu, reason);
    const Model model = ModelOf(snapshot->machine);
    std::unique_ptr<Machine> own;
    if (loaded && snapshot->ownState) {
        own = std::make_unique<Machine>();
        bool known = false;
        loaded = ReadOwnState(*snapshot->ownState, model, *own, known, reason);
        if (!known) own.reset();
    }
    if (!loaded) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    ApplySzx(*snapshot, model, own.get(), path);
    return true;
}

bool LoadSZX(const std::string& path) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadSnapshotFile(path, file, reason)) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    return LoadSZXFromBytes(file, path);
}
