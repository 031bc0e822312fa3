/*
 * Builds a version 2 Z80 file in one byte vector, headers first and then a compressed block for
 * each RAM bank, and hands the whole to WriteSnapshotFile. State is read straight from the
 * machine's globals. Header fields carry no tags, so the order of the appends is the file's
 * layout.
 */
#include "snapshots/z80.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "platform/platform.h"
#include "processor/registers.h"
#include "snapshots/snapshot_file.h"
#include "snapshots/z80_blocks.h"
#include "sound/ay.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <vector>

namespace {
constexpr uint8_t hardwareMode48K = 0;
constexpr uint8_t hardwareMode128K = 3; // in a version 2 file
constexpr uint8_t emulationFlags = 3;

void AppendWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void AppendHeaders(std::vector<uint8_t>& out) {
    bool model128 = hardware.model != Model::Spectrum48K;
    uint8_t border = uint8_t(BorderIndexFromColour(currentPlatform->BackgroundColour()));
    out.push_back(cpu.a);
    out.push_back(GetFlagsByte());
    out.push_back(cpu.c);
    out.push_back(cpu.b);
    AppendWord(out, cpu.hl);
    // Zero here is what makes ParseZ80 go on to the additional header; any other value means
    // version 1.
    AppendWord(out, 0); // the program counter follows in the additional header
    AppendWord(out, cpu.sp);
    out.push_back(cpu.i);
    out.push_back(uint8_t(cpu.rLow & 0x7F));
    // Border 7 with bit 7 of R set gives 0x0F.
    out.push_back(uint8_t(border << 1 | (cpu.rHigh & 0x80 ? 1 : 0)));
    AppendWord(out, cpu.de);
    AppendWord(out, cpu.altBC);
    AppendWord(out, cpu.altDE);
    AppendWord(out, cpu.altHL);
    out.push_back(uint8_t(cpu.altAF >> 8));
    out.push_back(uint8_t(cpu.altAF));
    AppendWord(out, cpu.iy);
    AppendWord(out, cpu.ix);
    uint8_t interrupts = cpu.iff1 ? 255 : 0;
    out.push_back(interrupts);
    out.push_back(interrupts);
    out.push_back(cpu.im);
    // Counts the bytes after this word: 2 for the program counter, 5 single bytes and 16 AY
    // registers make 23.
    AppendWord(out, z80Version2HeaderLength);
    AppendWord(out, cpu.pc);
    out.push_back(model128 ? hardwareMode128K : hardwareMode48K);
    out.push_back(model128 ? uint8_t(paging.last7FFD) : 0);
    out.push_back(0); // Interface 1 ROM not paged
    out.push_back(emulationFlags);
    out.push_back(uint8_t(ay.selected));
    for (int32_t value : ay.registers)
        out.push_back(uint8_t(value));
}

// Page numbers are bank + 3 in both the 48K and the 128K sense.
void AppendBlock(std::vector<uint8_t>& out, int bank) {
    std::vector<uint8_t> items = CompressBank(bank);
    // Coding at most doubles a bank (ED ED becomes four bytes), so the size fits a word and stays
    // clear of 0xFFFF, the mark of a raw block.
    AppendWord(out, uint16_t(items.size()));
    out.push_back(uint8_t(bank + 3));
    out.insert(out.end(), items.begin(), items.end());
}
} // namespace

bool SaveZ80(const std::string& path) {
    std::vector<uint8_t> file;
    AppendHeaders(file);
    // On a 48K, banks 5, 1 and 2 go out as pages 8, 4 and 5, which BankOfPage maps back.
    if (hardware.model != Model::Spectrum48K)
        for (int bank = 0; bank < 8; ++bank)
            AppendBlock(file, bank);
    else
        for (int slot = 1; slot <= 3; ++slot)
            AppendBlock(file, paging.slotBank[slot]);
    return WriteSnapshotFile(path, file);
}
