// The debugger's view of the machine, its edits and its commands; the loop that carries the
// commands out is in spectrum/debugger_loop.cpp.
#include "spectrum/machine_debugger.h"

#include "machine/hardware.h"
#include "machine/memory.h"
#include "machine/screen_marks.h"
#include "machine/ula_frame.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "spectrum/debugger_bus.h"
#include "spectrum/models.h"
#include "tape/tape_deck.h"

#include <algorithm>

MachineDebugger machineDebugger;

// AF, BC, R and Q go through getters and the rest straight from cpu; narrow ones such as I, IM and
// the interrupt flip-flops are widened to 16 bits.
uint16_t MachineDebugger::Register(RegisterId id) const {
    switch (id) {
    case RegisterId::AF: return GetAF();
    case RegisterId::BC: return GetBC();
    case RegisterId::DE: return cpu.de;
    case RegisterId::HL: return cpu.hl;
    case RegisterId::AF2: return cpu.altAF;
    case RegisterId::BC2: return cpu.altBC;
    case RegisterId::DE2: return cpu.altDE;
    case RegisterId::HL2: return cpu.altHL;
    case RegisterId::IX: return cpu.ix;
    case RegisterId::IY: return cpu.iy;
    case RegisterId::SP: return cpu.sp;
    case RegisterId::PC: return cpu.pc;
    case RegisterId::I: return cpu.i;
    case RegisterId::R: return GetR();
    case RegisterId::IM: return cpu.im;
    case RegisterId::IFF1: return cpu.iff1;
    case RegisterId::IFF2: return cpu.iff2;
    case RegisterId::MEMPTR: return cpu.wz;
    case RegisterId::Q: return GetQ();
    }
    return 0;
}

void MachineDebugger::SetRegister(RegisterId id, uint16_t value) {
    const uint8_t low = uint8_t(value);
    switch (id) {
    case RegisterId::AF: SetAF(value); break;
    case RegisterId::BC: SetBC(value); break;
    case RegisterId::DE: cpu.de = value; break;
    case RegisterId::HL: cpu.hl = value; break;
    case RegisterId::AF2: cpu.altAF = value; break;
    case RegisterId::BC2: cpu.altBC = value; break;
    case RegisterId::DE2: cpu.altDE = value; break;
    case RegisterId::HL2: cpu.altHL = value; break;
    case RegisterId::IX: cpu.ix = value; break;
    case RegisterId::IY: cpu.iy = value; break;
    case RegisterId::SP: cpu.sp = value; break;
    case RegisterId::PC:
        // A HALT left where it waits.
        if (value != cpu.pc) cpu.halted = false;
        cpu.pc = value;
        break;
    case RegisterId::I: cpu.i = low; break;
    case RegisterId::R:
        // R is kept in two parts because instruction fetches count in its low seven bits only,
        // while bit 7 stays as loaded: 0xC5 becomes rLow 0x45 and rHigh 0x80.
        cpu.rLow = low & 0x7F;
        cpu.rHigh = low & 0x80;
        break;
    // A low byte above 2 is held to 2, so the processor is left in one of its three interrupt
    // modes.
    case RegisterId::IM: cpu.im = low <= 2 ? low : 2; break;
    case RegisterId::IFF1: cpu.iff1 = value != 0; break;
    case RegisterId::IFF2: cpu.iff2 = value != 0; break;
    case RegisterId::MEMPTR: cpu.wz = value; break;
    case RegisterId::Q:
        cpu.q = low;
        cpu.qIsF = false;
        break;
    }
}

uint8_t MachineDebugger::Peek(uint16_t address) const {
    // The top two address bits choose the slot and the other 14 the byte in its bank: 0x8123 is
    // offset 0x0123 of the bank in slot 2. The array is read directly, not over the bus.
    return memory.banks[paging.slotBank[address >> 14]][address & 0x3FFF];
}

int MachineDebugger::BankAt(uint16_t address) const {
    return paging.slotBank[address >> 14];
}

uint64_t MachineDebugger::FrameNumber() const {
    // Going through 32 bits first keeps a negative counter from being sign-extended into a huge
    // 64-bit number.
    return uint32_t(frameClock.frameCounter);
}

uint32_t MachineDebugger::FrameTstate() const {
    // The simplified frame runs the interrupt's own T-states before its start.
    return uint32_t(std::max(::FrameTstate(), 0));
}

bool MachineDebugger::ExactTiming() const {
    return hardware.exact;
}

std::vector<int> MachineDebugger::Banks() const {
    switch (hardware.pagingKind) {
    // Without paging, the list is what the four slots hold, in address order: 8, 5, 1, 2 on the
    // 48K. The fifth slotBanks entry, for 0x10000, repeats the first and is left out.
    case PagingKind::None: {
        std::vector<int> banks;
        const ModelFacts* row = FactsOf(hardware.model);
        for (int slot = 0; slot < 4; ++slot)
            banks.push_back(row ? row->slotBanks[size_t(slot)] : paging.slotBank[slot]);
        return banks;
    }
    // RAM is 0 to 7 and ROM follows from 8: two images here, four on the +2A and +3.
    case PagingKind::Port7FFD: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    case PagingKind::Plus3: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }
    return {};
}

uint8_t MachineDebugger::PeekBank(int bank, uint16_t offset) const {
    if (bank < 0 || bank >= bankCount) return 0;
    return memory.banks[bank][offset & 0x3FFF];
}

void MachineDebugger::PokeBank(int bank, uint16_t offset, uint8_t value) {
    if (bank < 0 || bank >= bankCount) return;
    // Masking lets Poke pass a whole address: 0x5800 becomes offset 0x1800. Banks 8 and up are
    // accepted too, so an edit can change ROM contents.
    offset &= 0x3FFF;
    // The shown screen is drawn again where it changed, as a write by the processor has it.
    const bool shown = bank == paging.screenBank && offset < 0x1B00;
    // This has to come before the store: what the beam has already passed must be drawn from the
    // old byte.
    if (shown && hardware.exact) DrawBeforeScreenWrite(offset, ::FrameTstate());
    memory.banks[bank][offset] = value;
    // The mark is made at the 0x4000 address whichever bank is shown, so offset 0x1800 of bank 7
    // is marked as 0x5800.
    if (shown) MarkScreenWrite(0x4000u + offset);
}

void MachineDebugger::Poke(uint16_t address, uint8_t value) {
    PokeBank(paging.slotBank[address >> 14], address, value);
}

namespace {

BeamArea AreaOf(uint32_t frameTstate) {
    // Signed arithmetic, so that a time before the origin comes out negative instead of wrapping
    // to a late line.
    const int32_t fromOrigin = int32_t(frameTstate) - ula.frameOrigin;
    if (fromOrigin < 0) return BeamArea::Blanking;
    const int32_t line = fromOrigin / ula.timing.lineTstates;
    const int32_t x = fromOrigin % ula.timing.lineTstates * 2; // two pixels a T-state
    if (line >= ulaFrameHeight || x >= ulaFrameWidth) return BeamArea::Blanking;
    const bool picture = line >= ulaBorderHeight && line < ulaBorderHeight + 192 &&
                         x >= ulaBorderWidth && x < ulaBorderWidth + 256;
    return picture ? BeamArea::Picture : BeamArea::Border;
}

const char* PhaseName(TapePhase phase) {
    switch (phase) {
    case TapePhase::BlockStart: return "at the start";
    case TapePhase::Pilot: return "pilot pulse";
    case TapePhase::Sync1:
    case TapePhase::Sync2: return "sync pulse";
    case TapePhase::Data: return "byte";
    case TapePhase::Tone: return "tone pulse";
    case TapePhase::Sequence: return "pulse";
    case TapePhase::Samples: return "sample";
    case TapePhase::Recording: return "recorded pulse";
    case TapePhase::SymbolPilot: return "pilot symbol";
    case TapePhase::SymbolData: return "data symbol";
    case TapePhase::Pause:
    case TapePhase::PauseLow: return "in the pause";
    }
    return "";
}

// "pilot pulse 12", "byte 300", "in the pause".
std::string TapePosition(const TapePlayer& player) {
    std::string text = PhaseName(player.phase);
    switch (player.phase) {
    case TapePhase::BlockStart:
    case TapePhase::Sync1:
    case TapePhase::Sync2:
    case TapePhase::Pause:
    case TapePhase::PauseLow: return text;
    // The count held is one less than the number shown: 11 in the pilot reads "pilot pulse 12".
    default: return text + " " + std::to_string(player.count + 1);
    }
}

} // namespace

MachineInfo MachineDebugger::Info() const {
    MachineInfo info;
    info.model = ModelName(hardware.model);
    info.tstatesPerFrame = uint32_t(frameClock.tstatesPerFrame);
    const uint32_t now = FrameTstate();
    info.beamLine = int(now / uint32_t(ula.timing.lineTstates));
    info.beamLineTstate = int(now % uint32_t(ula.timing.lineTstates));
    info.beamArea = AreaOf(now);
    info.border = uint8_t(ula.border & 7);
    info.hasPort7FFD = hardware.pagingKind != PagingKind::None;
    info.hasPort1FFD = hardware.pagingKind == PagingKind::Plus3;
    // Both port values are filled in on every model; hasPort7FFD and hasPort1FFD tell whether they
    // mean anything.
    info.port7FFD = uint8_t(paging.last7FFD);
    info.port1FFD = uint8_t(paging.last1FFD);
    const ModelFacts* row = FactsOf(hardware.model);
    info.hasAY = row && row->ay;
    for (size_t r = 0; r < info.ayRegisters.size(); ++r)
        info.ayRegisters[r] = uint8_t(ay.registers[r]);
    info.aySelected = uint8_t(ay.selected);
    info.tapeInserted = tape.inserted;
    info.tapePlaying = tape.playing;
    info.tapeBlocks = TapeBlocks().size();
    info.tapeBlock = size_t(tape.player.block);
    // A block index at or past the count, as with an empty block list, reads as the end. With no
    // tape inserted the text stays empty.
    if (tape.inserted && info.tapeBlock < info.tapeBlocks)
        info.tapePosition = TapePosition(tape.player);
    else if (tape.inserted)
        info.tapePosition = "at the end";
    return info;
}

void MachineDebugger::Break() {
    // Only a request: it makes Engaged true, so the frame loop takes up the debugger's loop, where
    // the stop is made.
    if (!stopped) breakRequested = true;
}

void MachineDebugger::Continue() {
    if (!stopped) return;
    // An earlier step's plan must go first, or it could stop the machine again after Continue.
    plan.Clear();
    Resume();
}

void MachineDebugger::StepInto() {
    if (!stopped) return;
    plan.Into();
    Resume();
}

void MachineDebugger::StepOver() {
    if (!stopped) return;
    // The plan is laid before Resume, while the machine still stands at the stop, and is given
    // this object to read it through. StepOut does the same.
    plan.Over(*this);
    Resume();
}

void MachineDebugger::StepOut() {
    if (!stopped) return;
    plan.Out(*this);
    Resume();
}

void MachineDebugger::RunTo(uint16_t address) {
    if (!stopped) return;
    plan.RunTo(address);
    Resume();
}

void MachineDebugger::StepFrame() {
    if (!stopped) return;
    plan.Frame();
    Resume();
}

void MachineDebugger::SetWindowOpen(bool open) {
    windowOpen = open;
    // Opening the window returns here, since an open window is itself engaged. So does closing it
    // during a stop, a step or a trace, or with breakpoints armed, which keeps their state.
    if (Engaged()) return;
    Reset();
    history.Release();
}

bool MachineDebugger::StartTrace(const std::string& path, std::string& reason) {
    // A failure to finish the earlier trace is dropped, so that the reason given back concerns the
    // new file alone.
    std::string ignored;
    if (trace.IsOpen()) StopTrace(ignored);
    if (!trace.Open(path, reason)) return false;
    // Labels are passed by pointer into the session, which is declared before the trace and so is
    // destroyed after it.
    trace.SetLabels(&session.labels);
    return true;
}

bool MachineDebugger::StopTrace(std::string& reason) {
    if (!trace.IsOpen()) return true;
    const bool written = trace.Close(reason);
    // Asked after Close, because an open trace counts as engaged. When nothing else needs the
    // debugger, its stop and frame state is forgotten; the result of the write was saved
    // beforehand.
    if (!Engaged()) Reset();
    return written;
}

void MachineDebugger::Reset() {
    // The window flag, the session with its breakpoints, an open trace and the stop count are left
    // alone, so the debugger may still be engaged afterwards.
    stopped = breakRequested = false;
    plan.Clear();
    history.Clear();
    pointKnown = resuming = replaying = false;
    frameBase = -1;
    point = {};
    watchedAccesses.count = 0;
}
