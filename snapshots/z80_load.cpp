#include "snapshots/z80.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/paging.h"
#include "platform/platform.h"
#include "snapshots/byte_reader.h"
#include "snapshots/snapshot_file.h"
#include "snapshots/snapshot_registers.h"
#include "snapshots/z80_blocks.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr size_t bankSize = 16384;
constexpr int bankSkipped = -1;
constexpr std::array<uint8_t, 4> version1EndMarker{0x00, 0xED, 0xED, 0x00};
constexpr std::array<uint8_t, 5> map128{8, 5, 2, 0, 8};
constexpr std::array<uint8_t, 5> map48{8, 5, 1, 2, 8};

// Everything the file holds, checked in full before the machine is touched. Banks are
// decoded from offset 0 upward, so what a file gives a bank is a prefix of it.
struct Z80Image {
    SnapshotRegisters registers;
    uint8_t border = 0;
    bool version1 = false;
    bool endMarkerMissing = false;
    bool version3 = false;
    std::optional<uint8_t> hardwareMode;
    std::optional<uint8_t> port7FFD;
    bool interface1Paged = false;
    uint8_t ayRegisterNumber = 0;
    std::optional<std::array<uint8_t, 16>> ayValues;
    std::optional<uint8_t> port1FFD; // a version 3 header of 55 bytes
    std::array<std::array<uint8_t, bankSize>, 12> banks;
    std::array<size_t, 12> bankFilled{};
};

// The hardware modes that name a model of the 128K type exactly.
constexpr uint8_t modePlus3 = 7, modePlus2 = 12, modePlus2A = 13;

// The model a hardware mode names exactly, if it is one of those emulated.
std::optional<Model> ModelNamedByMode(uint8_t mode) {
    switch (mode) {
    case modePlus3: return Model::Plus3;
    case modePlus2: return Model::Plus2;
    case modePlus2A: return Model::Plus2A;
    default: return std::nullopt;
    }
}

// Whether the snapshot's page numbers and paging register mean a 128K machine.
bool Uses128KSense(const Z80Image& image) {
    if (!image.hardwareMode) return false;
    uint8_t mode = *image.hardwareMode;
    if (mode == 3) return !image.version3;
    return (mode >= 4 && mode <= 6) || ModelNamedByMode(mode);
}

int BankOfPage(uint8_t page, bool sense128) {
    if (sense128) {
        if (page == 0) return 9;
        if (page == 2) return 8;
        if (page >= 3 && page <= 10) return page - 3;
        return bankSkipped;
    }
    switch (page) {
    case 0: return 8;
    case 4: return 1;
    case 5: return 2;
    case 8: return 5;
    default: return bankSkipped;
    }
}

void ReadMainHeader(ByteReader& in, Z80Image& image, bool& version1Compressed) {
    SnapshotRegisters& r = image.registers;
    r.a = in.Byte();
    r.f = in.Byte();
    r.c = in.Byte();
    r.b = in.Byte();
    r.hl = in.Word();
    r.pc = in.Word();
    r.sp = in.Word();
    r.i = in.Byte();
    uint8_t rLow = in.Byte() & 0x7F;
    uint8_t flags = in.Byte();
    if (flags == 255) flags = 1; // some writers leave it so
    r.r = uint8_t(rLow | (flags & 1) << 7);
    image.border = (flags >> 1) & 7;
    version1Compressed = flags & 0x20;
    r.de = in.Word();
    r.altBC = in.Word();
    r.altDE = in.Word();
    r.altHL = in.Word();
    uint8_t altA = in.Byte();
    r.altAF = uint16_t(altA << 8 | in.Byte());
    r.iy = in.Word();
    r.ix = in.Word();
    r.interruptsEnabled = in.Byte() != 0;
    in.Skip(1); // IFF2
    r.interruptMode = in.Byte() & 3;
}

void ReadVersion1Memory(ByteReader& in, Z80Image& image, bool compressed, std::string& reason) {
    std::array<uint8_t, 3 * bankSize> memory;
    size_t filled;
    if (compressed) {
        std::span<const uint8_t> data = in.Take(in.Remaining());
        size_t itemEnd = data.size() > 4 ? data.size() - 4 : 0;
        ItemExpansion expanded = ExpandItems(data, itemEnd, memory);
        filled = expanded.written;
        image.endMarkerMissing = data.size() - expanded.consumed < 4 ||
                                 !std::equal(version1EndMarker.begin(), version1EndMarker.end(),
                                             data.begin() + expanded.consumed);
    } else {
        if (!in.Has(memory.size())) {
            reason = "the file is truncated";
            return;
        }
        std::span<const uint8_t> data = in.Take(memory.size());
        std::copy(data.begin(), data.end(), memory.begin());
        filled = memory.size();
    }
    // 0x4000 upward as the 48K model maps it: banks 5, 1, 2.
    const std::array<int, 3> banks{5, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        size_t start = i * bankSize;
        if (filled <= start) break;
        image.bankFilled[banks[i]] = std::min(bankSize, filled - start);
        std::memcpy(image.banks[banks[i]].data(), memory.data() + start,
                    image.bankFilled[banks[i]]);
    }
}

// Each field is there only while fewer than L bytes were taken; the AY bytes go as one group.
bool ReadAdditionalHeader(ByteReader& in, Z80Image& image) {
    if (!in.Has(2)) return false;
    uint16_t length = in.Word();
    image.version3 = length != z80Version2HeaderLength;
    size_t consumed = 0;
    bool truncated = false;
    auto present = [&](size_t size) {
        if (consumed >= length || truncated) return false;
        consumed += size;
        truncated = !in.Has(size);
        return !truncated;
    };
    if (present(2)) image.registers.pc = in.Word();
    if (present(1)) image.hardwareMode = in.Byte();
    if (present(1)) image.port7FFD = in.Byte();
    if (present(1)) image.interface1Paged = in.Byte() == 255;
    if (present(1)) in.Skip(1); // emulation flags
    if (present(1)) image.ayRegisterNumber = in.Byte();
    if (present(16)) {
        std::array<uint8_t, 16> values;
        for (uint8_t& value : values)
            value = in.Byte();
        image.ayValues = values;
    }
    if (truncated) return false;
    // Past the T-state counter, the Spectator, M.G.T., Multiface, ROM/RAM, key-mapping and
    // DISCiPLE fields, a 55-byte header ends with the last write to 0x1FFD.
    constexpr size_t offsetOf1FFD = 54;
    if (length > offsetOf1FFD) {
        const size_t before = offsetOf1FFD - consumed;
        if (!in.Has(before + 1)) return false;
        in.Skip(before);
        image.port1FFD = in.Byte();
        consumed = offsetOf1FFD + 1;
    }
    if (consumed < length) {
        if (!in.Has(length - consumed)) return false;
        in.Skip(length - consumed);
    }
    return true;
}

bool ReadBlocks(ByteReader& in, Z80Image& image, std::string& reason) {
    bool sense128 = Uses128KSense(image);
    for (int block = 1; in.Remaining() > 0; ++block) {
        // A length word that ends the file ends the blocks, as other readers take it.
        if (in.Remaining() == 2) return true;
        if (!in.Has(3)) {
            reason = "the header of memory block " + std::to_string(block) + " is cut short";
            return false;
        }
        uint16_t length = in.Word();
        uint8_t page = in.Byte();
        size_t size = length == z80RawBlockLength ? bankSize : length;
        if (!in.Has(size)) {
            reason = "memory block " + std::to_string(block) + " (page " + std::to_string(page) +
                     ") runs past the end of the file";
            return false;
        }
        std::span<const uint8_t> data = in.Take(size);
        int bank = BankOfPage(page, sense128);
        if (bank == bankSkipped) continue;
        size_t filled;
        if (length == z80RawBlockLength) {
            std::copy(data.begin(), data.end(), image.banks[bank].begin());
            filled = bankSize;
        } else {
            filled = ExpandItems(data, data.size(), image.banks[bank]).written;
        }
        // A later block for the same page overwrites from offset 0 again.
        image.bankFilled[bank] = std::max(image.bankFilled[bank], filled);
    }
    return true;
}

bool ParseZ80(std::span<const uint8_t> file, Z80Image& image, std::string& reason) {
    ByteReader in(file);
    if (!in.Has(z80MainHeaderSize)) {
        reason = "the file is truncated";
        return false;
    }
    bool version1Compressed;
    ReadMainHeader(in, image, version1Compressed);
    image.version1 = image.registers.pc != 0;
    if (image.version1) {
        ReadVersion1Memory(in, image, version1Compressed, reason);
        return reason.empty();
    }
    if (!ReadAdditionalHeader(in, image)) {
        reason = "the file is truncated";
        return false;
    }
    return ReadBlocks(in, image, reason);
}

void ShowHardwareWarning(const char* name) {
    currentPlatform->ShowMessage(std::string("Mirelt does not support the required hardware "
                                             "platform (") +
                                     name +
                                     ") for this snapshot. This snapshot may not function "
                                     "correctly in Mirelt.",
                                 MessageIcon::None);
}

// A mode that names a model runs on it; the other 128K modes keep a 128K-type model running.
void SelectModelForHardware(const Z80Image& image) {
    uint8_t mode = *image.hardwareMode;
    if (std::optional<Model> named = ModelNamedByMode(mode)) {
        if (hardware.model != *named) SelectModel(*named);
    } else if (mode == 0 || mode == 1 || (mode == 3 && image.version3)) {
        SelectModel(Model::Spectrum48K);
    } else if (mode >= 3 && mode <= 6) {
        if (hardware.model == Model::Spectrum48K) SelectModel(Model::Spectrum128);
    } else if (mode == 2) {
        ShowHardwareWarning("SamROM");
    } else if (mode >= 8) {
        ShowHardwareWarning("Unknown hardware platform");
    }
    if (mode == 6) ShowHardwareWarning("128K Spectrum + M.G.T.");
}

void ApplyAdditionalHeader(const Z80Image& image) {
    bool sense128 = Uses128KSense(image);
    if (image.hardwareMode) SelectModelForHardware(image);
    if (image.port7FFD) {
        if (sense128) {
            // The file's paging applies even when the running program had locked it.
            paging.enabled = true;
            PortOut(0x7FFD, *image.port7FFD);
            // Only the exact +2A/+3 have the register; elsewhere the machine pages as a 128.
            if (image.port1FFD && hardware.exact && Plus3Model())
                WritePlus3PagingPort(*image.port1FFD);
        } else {
            std::copy(map48.begin(), map48.end(), paging.slotBank);
        }
    }
    if (image.interface1Paged)
        currentPlatform->ShowMessage("This snapshot was saved with the Interface 1 ROM paged in. "
                                     "It may not run correctly in Mirelt.",
                                     MessageIcon::None);
    if (sense128 && image.ayValues)
        for (int r = 0; r < 16; ++r)
            AYWriteRegister(r, (*image.ayValues)[r]);
    if (sense128) ay.selected = image.ayRegisterNumber & 0x0F;
}

// The RAM banks the snapshot's machine has.
std::vector<int> RAMBanksOfSnapshot(const Z80Image& image) {
    if (!Uses128KSense(image)) return {5, 1, 2};
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

std::string PageList(const std::vector<int>& pages) {
    std::string text = pages.size() == 1 ? "memory page " : "memory pages ";
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) text += i + 1 == pages.size() ? " and " : ", ";
        text += std::to_string(pages[i]);
    }
    return text;
}

// A file cut at a block boundary, or whose data stops short within a page, still loads; the RAM
// it gives no bytes for must not keep those of the program that ran before, so it is cleared,
// and the user told. Returns what to tell, or nothing when every page is whole.
std::string ClearMissingMemory(const Z80Image& image) {
    std::vector<int> missing, cut;
    for (int bank : RAMBanksOfSnapshot(image)) {
        const size_t filled = image.bankFilled[bank];
        if (filled == bankSize) continue;
        std::memset(memory.banks[bank] + filled, 0, bankSize - filled);
        (filled == 0 ? missing : cut).push_back(bank + 3); // the file's page number
    }
    if (missing.empty() && cut.empty()) return {};
    std::sort(missing.begin(), missing.end());
    std::sort(cut.begin(), cut.end());
    std::string lacks = missing.empty() ? "" : PageList(missing);
    if (!cut.empty()) lacks += (lacks.empty() ? "the end of " : " and the end of ") + PageList(cut);
    const std::string filled = !cut.empty()          ? "what is missing"
                               : missing.size() == 1 ? "it"
                                                     : "them";
    return "This snapshot lacks " + lacks + ", which its model needs. Mirelt has filled " + filled +
           " with zeros; the snapshot may not run correctly in Mirelt.";
}

void ApplyZ80(const Z80Image& image, const std::string& path) {
    hardware.asReset = false;
    std::copy(map128.begin(), map128.end(), paging.slotBank);
    if (soundOpen) AYReset();
    ApplySnapshotRegisters(image.registers);
    if (image.version1)
        SelectModel(Model::Spectrum48K);
    else
        ApplyAdditionalHeader(image);
    for (size_t bank = 0; bank < image.banks.size(); ++bank)
        std::memcpy(memory.banks[bank], image.banks[bank].data(), image.bankFilled[bank]);
    // What the file lacks, in one message.
    std::string lacks = ClearMissingMemory(image);
    if (image.endMarkerMissing)
        lacks = "Error in compressed Z80 file. Block end marker 0x00EDED00 is not present." +
                (lacks.empty() ? "" : "\n\n" + lacks);
    if (!lacks.empty()) currentPlatform->ShowMessage(lacks, MessageIcon::None);
    MarkAllDirty();
    SetBorderColour(image.border);
    ShowSnapshotCaption(path);
    RefreshScreen();
    ReleaseAllKeys();
    currentPlatform->ProcessEvents();
}
} // namespace

bool LoadZ80FromBytes(std::span<const uint8_t> file, const std::string& path) {
    // Large enough to be worth keeping off the stack.
    auto image = std::make_unique<Z80Image>();
    std::string reason;
    if (!ParseZ80(file, *image, reason)) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    ApplyZ80(*image, path);
    return true;
}

bool LoadZ80(const std::string& path) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadSnapshotFile(path, file, reason)) {
        ReportRefusedSnapshot(path, reason);
        return false;
    }
    return LoadZ80FromBytes(file, path);
}
