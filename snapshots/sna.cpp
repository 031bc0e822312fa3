#include "snapshots/sna.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "platform/platform.h"
#include "processor/registers.h"
#include "snapshots/byte_reader.h"
#include "snapshots/snapshot_file.h"
#include "snapshots/snapshot_registers.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr size_t bankSize = 16384;
// A 48K file may carry one stray byte after its RAM.
constexpr size_t sna48MaxSize = sna48Size + 1;

struct SnaImage {
    SnapshotRegisters registers;
    uint8_t border = 0;
    bool layout128 = false;
    uint8_t port7FFD = 0;
    // Where in the file each RAM bank's bytes start; null for a bank the file does not hold.
    std::array<const uint8_t*, 8> banks{};
};

SnapshotRegisters ReadHeader(ByteReader& in, uint8_t& border) {
    SnapshotRegisters r;
    r.i = in.Byte();
    r.altHL = in.Word();
    r.altDE = in.Word();
    r.altBC = in.Word();
    r.altAF = in.Word();
    r.hl = in.Word();
    r.de = in.Word();
    r.c = in.Byte();
    r.b = in.Byte();
    r.iy = in.Word();
    r.ix = in.Word();
    r.interruptsEnabled = in.Byte() & 0x04;
    r.r = in.Byte();
    r.f = in.Byte();
    r.a = in.Byte();
    r.sp = in.Word();
    r.interruptMode = in.Byte();
    border = in.Byte() & 7;
    return r;
}

// Checks the whole file and notes where everything is; nothing in the machine changes.
bool ParseSna(std::span<const uint8_t> file, SnaImage& image, std::string& reason) {
    if (file.size() < sna48Size) {
        reason = "the file is truncated";
        return false;
    }
    ByteReader in(file);
    image.registers = ReadHeader(in, image.border);
    const uint8_t* ram = in.Take(3 * bankSize).data();
    if (file.size() <= sna48MaxSize) {
        image.banks[5] = ram;
        image.banks[1] = ram + bankSize;
        image.banks[2] = ram + 2 * bankSize;
        return true;
    }
    image.layout128 = true;
    if (!in.Has(4)) {
        reason = "the file is truncated";
        return false;
    }
    image.registers.pc = in.Word();
    image.port7FFD = in.Byte();
    in.Skip(1); // TR-DOS ROM paged
    unsigned paged = image.port7FFD & 7;
    size_t needed = paged == 2 || paged == 5 ? sna128SixBanksSize : sna128Size;
    if (file.size() < needed) {
        reason = "the file is truncated";
        return false;
    }
    if (file.size() != sna128Size && file.size() != sna128SixBanksSize) {
        reason = "it is " + std::to_string(file.size()) + " bytes long, a size no SNA layout has";
        return false;
    }
    image.banks[5] = ram;
    image.banks[2] = ram + bankSize;
    image.banks[paged] = ram + 2 * bankSize;
    for (unsigned bank = 0; bank < 8; ++bank)
        if (bank != 5 && bank != 2 && bank != paged) image.banks[bank] = in.Take(bankSize).data();
    return true;
}

void ApplySna(const SnaImage& image, const std::string& path) {
    hardware.asReset = false;
    ApplySnapshotRegisters(image.registers);
    for (unsigned bank = 0; bank < 8; ++bank)
        if (image.banks[bank]) std::memcpy(memory.banks[bank], image.banks[bank], bankSize);
    MarkAllDirty();
    SetBorderColour(image.border);
    if (!image.layout128) {
        SelectModel(Model::Spectrum48K);
        ShowSnapshotCaption(path);
        RefreshScreen();
        ReleaseAllKeys();
        // The 48K layout keeps PC on the stack.
        cpu.pc = ReadWord(cpu.sp);
        cpu.sp = uint16_t(cpu.sp + 2);
        return;
    }
    if (hardware.model == Model::Spectrum48K) SelectModel(Model::Spectrum128);
    // The file's paging applies even when the running program had locked it.
    paging.enabled = true;
    PortOut(0x7FFD, image.port7FFD);
    ShowSnapshotCaption(path);
    RefreshScreen();
    ReleaseAllKeys();
}

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

void ReportUnsavableSna(const std::string& path) {
    currentPlatform->ShowMessage(
        "The snapshot file '" + path +
            "' was not saved: a 48K SNA snapshot keeps the program counter on the stack, and "
            "with the stack pointer at " +
            Hex4(cpu.sp) +
            " it would land in ROM. Save the snapshot in the Z80 format instead (a name ending "
            "in .z80). Nothing was written.",
        MessageIcon::Exclamation);
}

void AppendWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void AppendBank(std::vector<uint8_t>& out, unsigned bank) {
    out.insert(out.end(), memory.banks[bank], memory.banks[bank] + bankSize);
}

// The header holds SP as given: the 48K layout's is below the program counter it keeps.
std::vector<uint8_t> BuildSna(uint16_t sp) {
    std::vector<uint8_t> out;
    out.reserve(sna128SixBanksSize);
    out.push_back(cpu.i);
    AppendWord(out, cpu.altHL);
    AppendWord(out, cpu.altDE);
    AppendWord(out, cpu.altBC);
    AppendWord(out, cpu.altAF);
    AppendWord(out, cpu.hl);
    AppendWord(out, cpu.de);
    AppendWord(out, GetBC());
    AppendWord(out, cpu.iy);
    AppendWord(out, cpu.ix);
    out.push_back(cpu.iff1 ? 4 : 0);
    out.push_back(GetR());
    AppendWord(out, GetAF());
    AppendWord(out, sp);
    out.push_back(cpu.im);
    out.push_back(uint8_t(BorderIndexFromColour(currentPlatform->BackgroundColour())));
    for (int slot = 1; slot <= 3; ++slot)
        AppendBank(out, paging.slotBank[slot]);
    if (hardware.model == Model::Spectrum48K) return out;
    AppendWord(out, cpu.pc);
    out.push_back(uint8_t(paging.last7FFD));
    out.push_back(0);
    for (unsigned bank = 0; bank < 8; ++bank)
        if (bank != paging.slotBank[1] && bank != paging.slotBank[2] && bank != paging.slotBank[3])
            AppendBank(out, bank);
    return out;
}
} // namespace

bool LoadSNAFromBytes(std::span<const uint8_t> file, const std::string& path) {
    SnaImage image;
    std::string reason;
    if (!ParseSna(file, image, reason)) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    ApplySna(image, path);
    return true;
}

bool LoadSNA(const std::string& path) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadSnapshotFile(path, file, reason)) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    return LoadSNAFromBytes(file, path);
}

bool SaveSNA(const std::string& path) {
    if (hardware.model != Model::Spectrum48K) return WriteSnapshotFile(path, BuildSna(cpu.sp));
    // The 48K layout has no room for the program counter: the file holds it where a push would
    // have put it, and the machine is not touched. With the stack at the foot of RAM (or
    // wrapping round to 0x0000) the push would land in ROM, so the file cannot hold the state.
    const uint16_t pushedSP = uint16_t(cpu.sp - 2);
    if (pushedSP < 0x4000 || pushedSP == 0xFFFF) {
        ReportUnsavableSna(path);
        return false;
    }
    std::vector<uint8_t> file = BuildSna(pushedSP);
    const size_t stack = snaHeaderSize + (pushedSP - 0x4000);
    file[stack] = uint8_t(cpu.pc);
    file[stack + 1] = uint8_t(cpu.pc >> 8);
    return WriteSnapshotFile(path, file);
}
