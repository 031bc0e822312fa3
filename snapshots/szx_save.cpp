// The running machine as a ZX-State file: the format's blocks for every reader, and Mirelt's
// own block for the rest of the machine.
#include "snapshots/szx.h"

#include "machine/joystick.h"
#include "machine/memory.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "snapshots/snapshot_file.h"
#include "snapshots/szx_file.h"
#include "snapshots/szx_own_state.h"
#include "sound/ay.h"
#include "spectrum/models.h"

#include <algorithm>
#include <memory>

namespace {

// A model without a case here is saved as a 48K, so a new model needs a case of its own.
SzxMachine SzxMachineOf(Model model) {
    switch (model) {
    case Model::Spectrum128: return SzxMachine::Spectrum128;
    case Model::Plus2: return SzxMachine::Plus2;
    case Model::Plus2A: return SzxMachine::Plus2A;
    case Model::Plus3: return SzxMachine::Plus3;
    default: return SzxMachine::Spectrum48K;
    }
}

// The one code goes into both the keyboard and the joystick block; a type not listed is saved as
// none.
uint8_t SzxJoystickOf(int32_t type) {
    switch (type) {
    case joystickKempston: return szxJoystickKempston;
    case joystickSinclair1: return szxJoystickSinclair1;
    case joystickSinclair2: return szxJoystickSinclair2;
    case joystickCursor: return szxJoystickCursor;
    default: return szxJoystickNone;
    }
}

// At a frame's end (a save from a menu) the counter has run past the frame: the T-state is
// the next frame's.
uint32_t FrameTstateToSave() {
    const int32_t counter = frameClock.tstateCounter;
    // Within a frame the counter climbs from minus the frame's length towards 0: with 69888
    // T-states a frame, -69888 gives 0 and -1 gives 69887, while 5, already past the end, stays 5.
    const int32_t into = counter >= 0 ? counter : counter + frameClock.tstatesPerFrame;
    // Holds the result inside one frame even if the counter lies more than a frame away on either
    // side.
    return uint32_t(std::clamp(into, 0, frameClock.tstatesPerFrame - 1));
}

SzxProcessor ProcessorToSave(uint32_t frameTstate) {
    SzxProcessor f;
    f.af = GetAF();
    f.bc = GetBC();
    f.de = cpu.de;
    f.hl = cpu.hl;
    f.altAF = cpu.altAF;
    f.altBC = cpu.altBC;
    f.altDE = cpu.altDE;
    f.altHL = cpu.altHL;
    f.ix = cpu.ix;
    f.iy = cpu.iy;
    f.sp = cpu.sp;
    // A halted PC is written after its HALT, where the chip has it.
    f.pc = cpu.halted ? uint16_t(cpu.pc + 1) : cpu.pc;
    f.i = cpu.i;
    // The low seven bits come from rLow and bit 7 from rHigh, so rLow 0x93 with rHigh 0 gives
    // 0x13.
    f.r = uint8_t((cpu.rLow & 0x7F) | (cpu.rHigh & 0x80));
    f.iff1 = cpu.iff1;
    f.iff2 = cpu.iff2;
    f.im = cpu.im;
    f.frameTStates = frameTstate;
    const int32_t interruptLength = InterruptLength();
    // What is left of the interrupt signal: with a length of 32, T-state 10 leaves 22. From
    // T-state 32 on the field keeps its default.
    if (int32_t(frameTstate) < interruptLength)
        f.intHoldTStates = uint8_t(interruptLength - int32_t(frameTstate));
    f.eiLast = cpu.afterEI;
    f.halted = cpu.halted;
    f.flagsWritten = cpu.qIsF;
    f.memptr = cpu.wz;
    return f;
}

void PagesToSave(SzxSnapshot& s, const ModelFacts& row) {
    // Copies the bytes, so later writes to memory do not reach the snapshot.
    const auto keep = [&](int page, int bank) {
        SzxPage& stored = s.pages[size_t(page)].emplace();
        std::copy(memory.banks[bank], memory.banks[bank] + szxPageSize, stored.begin());
    };
    // With paging, bank n is page n. Without it the slots decide: the 48K maps banks 5, 1 and 2,
    // so bank 1 goes out as page 2 and bank 2 as page 0.
    if (row.pagingKind != PagingKind::None) {
        for (int page = 0; page < szxPageCount; ++page)
            keep(page, page);
        return;
    }
    // Pages 5, 2 and 0 are the 48K's 0x4000, 0x8000 and 0xC000.
    keep(5, row.slotBanks[1]);
    keep(2, row.slotBanks[2]);
    keep(0, row.slotBanks[3]);
}

} // namespace

std::vector<uint8_t> BuildSZX() {
    auto s = std::make_unique<SzxSnapshot>();
    const ModelFacts& row = *FactsOf(hardware.model);
    s->machine = SzxMachineOf(hardware.model);
    s->creator = SzxCreator{"Mirelt", MIRELT_VERSION_MAJOR, MIRELT_VERSION_MINOR};
    // One T-state feeds both the saved clock and the interrupt time left, so the two agree.
    s->cpu = ProcessorToSave(FrameTstateToSave());
    s->ula.border = uint8_t(ula.border);
    s->ula.portFE = uint8_t(ula.output);
    // A port the model lacks keeps the block's default: 0x7FFD needs some kind of paging, 0x1FFD
    // the Plus3 kind.
    if (row.pagingKind != PagingKind::None) s->ula.port7FFD = uint8_t(paging.last7FFD);
    if (row.pagingKind == PagingKind::Plus3) s->ula.port1FFD = uint8_t(paging.last1FFD);
    PagesToSave(*s, row);
    // The AY block is created only for a model that has the chip.
    if (row.ay) {
        SzxAy& chip = s->ay.emplace();
        chip.selected = uint8_t(ay.selected);
        for (size_t reg = 0; reg < chip.registers.size(); ++reg)
            chip.registers[reg] = uint8_t(ay.registers[reg]);
    }
    const uint8_t joystickCode = SzxJoystickOf(joystick.type);
    s->keyboard = SzxKeyboard{false, joystickCode};
    s->joystick = SzxJoystick{joystick.type == joystickKempston, joystickCode, szxJoystickNone};
    s->ownState = WriteOwnState();
    return WriteSzx(*s);
}

bool SaveSZX(const std::string& path) {
    return WriteSnapshotFile(path, BuildSZX());
}
