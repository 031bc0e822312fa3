#pragma once
// ZX-State files that must be refused whole, for the loaders and the fuzzer's seeds: a sound
// Spectrum 128 file, each damaged in one place. The faults sit early and late in the file, so
// that a loader which applies a file while reading it shows a changed machine.
#include "szx_file_builder.h"

#include <functional>
#include <string>
#include <vector>

namespace szx_test {

// Z80R: PC 0x8000, SP 0x7FF0, IM 1, interrupts on, 1000 T-states into the frame.
inline Bytes SoundProcessorBlock() {
    Bytes data(37, 0);
    const auto put = [&](size_t at, uint16_t value) {
        data[at] = uint8_t(value), data[at + 1] = uint8_t(value >> 8);
    };
    put(0, 0x1234); // AF
    put(6, 0x5678); // HL
    put(20, 0x7FF0);
    put(22, 0x8000);
    data[24] = 0x3F;
    data[26] = data[27] = 1;
    data[28] = 1;
    put(29, 1000);
    put(35, 0x8000);
    return data;
}

// A Spectrum 128 with page 3 at 0xC000, border 4 and register 7 of the AY chosen.
inline SzxFileBuilder Sound128KFile() {
    SzxFileBuilder file(2);
    file.Add("Z80R", SoundProcessorBlock()).Add("SPCR", {4, 0x03, 0, 0x14, 0, 0, 0, 0});
    for (uint8_t page = 0; page < 8; ++page)
        file.Add("RAMP", PackedRamp(page, PagePattern(page)));
    Bytes ay(18, 0);
    ay[1] = 7;
    ay[2 + 7] = 0x38;
    file.Add("AY", ay).Add("KEYB", {0, 0, 0, 0, 8});
    return file;
}

struct DamagedSzxFile {
    std::string what;
    Bytes bytes;
    // What the refusal says after "could not be loaded: ".
    std::string reason;
};

inline std::vector<DamagedSzxFile> DamagedSzxFiles() {
    struct Damage {
        std::string what;
        std::function<void(SzxFileBuilder&)> damage;
        std::string reason;
    };
    const Damage damages[] = {
        {"an empty file", [](SzxFileBuilder& f) { f.header.clear(), f.blocks.clear(); },
         "the file is 0 bytes long, too short for a ZX-State header"},
        {"another format's mark", [](SzxFileBuilder& f) { f.header[0] = 'P'; },
         "it does not begin with the ZX-State mark ZXST"},
        {"a machine not emulated", [](SzxFileBuilder& f) { f.header[6] = 7; },
         "it is a snapshot of a Pentagon 128 (machine 7), which Mirelt does not emulate"},
        {"the last block cut short", [](SzxFileBuilder& f) { f.Find("KEYB").data.resize(2); },
         "its KEYB block is 2 bytes long, shorter than the 4 it needs"},
        {"the last page's data damaged",
         [](SzxFileBuilder& f) { f.Find("RAMP", 7).data.back() ^= 0xFF; },
         "its RAMP block for page 7 holds damaged compressed data"},
        {"a page missing", [](SzxFileBuilder& f) { f.Find("RAMP", 7).id = "RAMQ"; },
         "it has no RAMP block for page 7, which a Spectrum 128 snapshot needs"},
        {"interrupt mode 3", [](SzxFileBuilder& f) { f.Find("Z80R").data[28] = 3; },
         "its Z80R block gives interrupt mode 3; the Z80 has modes 0 to 2"},
    };
    std::vector<DamagedSzxFile> files;
    for (const Damage& d : damages) {
        SzxFileBuilder file = Sound128KFile();
        d.damage(file);
        files.push_back({d.what, file.Build(), d.reason});
    }
    // A size running past the end, which the message gives with the block's offset.
    SzxFileBuilder file = Sound128KFile();
    size_t offset = file.header.size();
    for (const SzxBlock& block : file.blocks) {
        if (block.id == "AY") break;
        offset += 8 + block.data.size();
    }
    file.Find("AY").size = 1000;
    const size_t follow = file.Build().size() - offset - 8;
    files.push_back({"a size past the end", file.Build(),
                     "its AY block at offset " + std::to_string(offset) +
                         " claims 1000 bytes, but only " + std::to_string(follow) + " follow"});
    return files;
}

} // namespace szx_test
