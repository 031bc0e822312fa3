#include "tape/rom_traps.h"

#include "machine/hardware.h"
#include "machine/memory.h"
#include "processor/flags.h"
#include "processor/registers.h"
#include "tape/tape_deck.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace {

// SA/LD-RET, which both routines return through; the same in the original and the free ROM.
constexpr std::array<uint8_t, 23> loadSaveReturnCode = {
    0xF5, 0x3A, 0x48, 0x5C, 0xE6, 0x38, 0x0F, 0x0F, 0x0F, 0xD3, 0xFE, 0x3E,
    0x7F, 0xDB, 0xFE, 0x1F, 0xFB, 0x38, 0x02, 0xCF, 0x0C, 0xF1, 0xC9};
// LD-BYTES opens with INC D, EX AF,AF', DEC D, DI; the free ROM puts the DI first.
constexpr std::array<uint8_t, 4> loadEntry = {0x14, 0x08, 0x15, 0xF3};
constexpr std::array<uint8_t, 4> loadEntryDIFirst = {0xF3, 0x14, 0x08, 0x15};
// From LD-DEC's EX AF,AF' to the end of LD-8-BITS: the byte loop the trap stands in for.
constexpr uint16_t loadByteLoop = 0x05C5;
constexpr std::array<uint8_t, 30> loadByteLoopCode = {
    0x08, 0x06, 0xB2, 0x2E, 0x01, 0xCD, 0xE3, 0x05, 0xD0, 0x3E, 0xCB, 0xB8, 0xCB, 0x15, 0x06,
    0xB0, 0xD2, 0xCA, 0x05, 0x7C, 0xAD, 0x67, 0x7A, 0xB3, 0x20, 0xCA, 0x7C, 0xFE, 0x01, 0xC9};
// SA-BYTES: LD HL,SA/LD-RET; PUSH HL.
constexpr std::array<uint8_t, 4> saveEntry = {0x21, 0x3F, 0x05, 0xE5};

// Whether the 48K BASIC ROM can be the one paged in: bank 8 on the 48K, 9 on the 128 and +2,
// 11 on the +2A/+3 (or 9, where the free BASIC stands in for their ROM 1 as well).
bool BasicRomPaged() {
    switch (hardware.model) {
    case Model::Spectrum48K: return paging.slotBank[0] == 8;
    case Model::Spectrum128:
    case Model::Plus2: return paging.slotBank[0] == 9;
    case Model::Plus2A:
    case Model::Plus3: return paging.slotBank[0] == 9 || paging.slotBank[0] == 11;
    default: return false;
    }
}

template <size_t N> bool RomHolds(uint16_t address, const std::array<uint8_t, N>& code) {
    return std::memcmp(&memory.banks[paging.slotBank[0]][address], code.data(), N) == 0;
}

// The byte loop of LD-BYTES, from LD-MARKER on, run over the block's bytes instead of its
// edges. Every exit is one of the routine's: RET NZ on a wrong flag or a verify mismatch, RET NC
// from LD-8-BITS when the bytes run out (the edge wait times out with B at 0), and the final
// LD A,H; CP 01; RET with carry set when the parity is zero. When the bytes run out the
// ROM still sees the edge that starts the block's pause, if there is one.
void RunLoadByteLoop(std::span<const uint8_t> bytes, bool edgeAfterData) {
    size_t next = 0;
    SetL(1);
    for (;;) {
        if (next == bytes.size()) {
            if (edgeAfterData) cpu.c = uint8_t(~cpu.c);
            cpu.b = 0;
            cpu.a = 0;
            SetFlagsByte(0x50); // INC B to zero after AND A: Z and H
            return;
        }
        SetL(bytes[next++]);
        cpu.b = 0xB0;
        cpu.a = GetH();
        OpXor(GetL());
        SetH(cpu.a);
        cpu.a = GetD();
        OpOr(GetE());
        if (cpu.flagZ) {
            cpu.a = GetH();
            OpCp(1);
            return;
        }
        ExchangeAF();     // LD-LOOP
        if (!cpu.flagZ) { // LD-FLAG: the first byte, compared with the flag expected
            cpu.c = OpRl(cpu.c);
            OpXor(GetL());
            if (!cpu.flagZ) return;
            cpu.a = cpu.c;
            OpRra();
            cpu.c = cpu.a;
        } else if (!cpu.flagC) { // LD-VERIFY
            cpu.a = ReadByte(cpu.ix);
            OpXor(GetL());
            if (!cpu.flagZ) return;
            cpu.ix = uint16_t(cpu.ix + 1);
            cpu.de = uint16_t(cpu.de - 1);
        } else {
            WriteByte(cpu.ix, GetL());
            cpu.ix = uint16_t(cpu.ix + 1);
            cpu.de = uint16_t(cpu.de - 1);
        }
        ExchangeAF();
        cpu.b = 0xB2;
        SetL(1);
    }
}

void TrapLoadBytes() {
    if (!tape.inserted) return; // the ROM waits, as for an empty deck
    const int32_t block = TapeSeekLoadableBlock();
    if (block < 0) return;
    const TapeBlock& b = TapeBlocks()[size_t(block)];
    if (!tape.instantLoading || !b.IsStandardData()) {
        StartTapeByItself(); // the ROM reads it through the EAR bit
        return;
    }
    const bool levelBefore = tape.level;
    TapeSkipBlockData();
    const bool levelAfter = tape.level;

    SetD(OpInc(GetD()));
    ExchangeAF();
    SetD(OpDec(GetD()));
    cpu.iff1 = cpu.iff2 = false;
    // IN A,(FE); RRA; AND 20; OR 02; LD C,A: bit 5 of C follows the EAR level. Each edge LD-EDGE
    // sees complements C, so after the sync C is complemented once if the level changed.
    cpu.c = levelBefore ? 0x22 : 0x02;
    if (levelAfter != levelBefore) cpu.c = uint8_t(~cpu.c);
    cpu.a = cpu.c;
    OpXor(0x03); // the border colours of the data
    cpu.c = cpu.a;
    SetH(0);
    // The level drops a millisecond into a pause, well within LD-EDGE's wait.
    RunLoadByteLoop(b.Data(), levelAfter && b.pauseMs > 0);
    cpu.pc = romLoadSaveReturn;
}

// SA-BYTES: the flag byte, DE bytes from IX and their parity as one standard block at the
// tape's end. The registers are those the routine returns with (B from SA-DELAY, C from its
// LD BC,3B0E, AF' from the leader's last XOR and DEC H), when BREAK is not pressed.
void TrapSaveBytes() {
    std::vector<uint8_t> bytes = {cpu.a};
    uint8_t parity = cpu.a;
    // DE of 0xFFFF wraps to 0 at the first INC DE: the routine then saves the flag alone.
    if (cpu.de != 0xFFFF) {
        for (uint32_t i = 0; i < cpu.de; ++i) {
            const uint8_t byte = ReadByte(uint16_t(cpu.ix + i));
            bytes.push_back(byte);
            parity ^= byte;
        }
        bytes.push_back(parity);
    }
    AppendTapeBlock(MakeStandardBlock(bytes, 1000));

    OpBit(0x80, cpu.a);
    ExchangeAF();
    cpu.flagC = false;
    (void)OpDec(0);
    cpu.a = 0x0D;
    ExchangeAF();
    cpu.ix = uint16_t(cpu.ix - 1 + bytes.size());
    cpu.de = 0xFFFF;
    cpu.hl = 0;
    SetBC(0x000E);
    cpu.a = OpInc(0xFF); // LD A,D; INC A after the RRA of the BREAK test left carry set
    cpu.flagC = true;
    cpu.iff1 = cpu.iff2 = false;
    cpu.pc = romLoadSaveReturn;
}

} // namespace

void RunTapeTrap() {
    if (cpu.pc != romLoadBytes && cpu.pc != romSaveBytes) return;
    if (!BasicRomPaged() || !RomHolds(romLoadSaveReturn, loadSaveReturnCode)) return;
    if (cpu.pc == romLoadBytes) {
        if ((RomHolds(romLoadBytes, loadEntry) || RomHolds(romLoadBytes, loadEntryDIFirst)) &&
            RomHolds(loadByteLoop, loadByteLoopCode))
            TrapLoadBytes();
    } else if (RomHolds(romSaveBytes, saveEntry)) {
        TrapSaveBytes();
    }
}
