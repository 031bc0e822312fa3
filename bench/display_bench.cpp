// The exact-hardware display under programs that keep it busy: a border changed every 94
// T-states, and attributes rewritten line after line all over the screen. The whole 48K
// machine runs unpaced in exact mode, so each figure is the emulation's own speed.
#include "bench/bench.h"
#include "bench/headless_platform.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {
// OUT to the border with a new colour some 740 times a frame.
const std::vector<uint8_t> borderStripes = {
    0xF3,       // 8000 di
    0x3C,       // 8001 loop: inc a
    0xD3, 0xFE, // 8002 out (0xFE),a
    0x06, 0x05, // 8004 ld b,5
    0x10, 0xFE, // 8006 djnz $
    0x18, 0xF7, // 8008 jr loop
};

// Each character row's first 16 attributes written 8 times over, a paper colour a pass, some
// 2600 attribute writes a frame, most of them into cells the ULA has still to read.
const std::vector<uint8_t> multicolour = {
    0xF3,             // 8000 di
    0x21, 0x00, 0x58, // 8001 outer: ld hl,0x5800
    0x0E, 0x18,       // 8004 ld c,24
    0x16, 0x08,       // 8006 row: ld d,8
    0x7A,             // 8008 line: ld a,d
    0x07, 0x07, 0x07, // 8009 rlca x 3: paper d
    0x06, 0x10,       // 800C ld b,16
    0x77,             // 800E column: ld (hl),a
    0x2C,             // 800F inc l
    0x10, 0xFC,       // 8010 djnz column
    0x7D,             // 8012 ld a,l
    0xD6, 0x10,       // 8013 sub 16
    0x6F,             // 8015 ld l,a
    0x15,             // 8016 dec d
    0x20, 0xEF,       // 8017 jr nz,line
    0x7D,             // 8019 ld a,l
    0xC6, 0x20,       // 801A add a,32
    0x6F,             // 801C ld l,a
    0x30, 0x01,       // 801D jr nc,$+3
    0x24,             // 801F inc h
    0x0D,             // 8020 dec c
    0x20, 0xE3,       // 8021 jr nz,row
    0x18, 0xDC,       // 8023 jr outer
};

std::vector<BenchRow> RunExact(const std::string& name, const std::vector<uint8_t>& program) {
    StartHeadlessMachine(0);
    std::memcpy(&memory.banks[paging.slotBank[2]][0], program.data(), program.size());
    cpu.pc = 0x8000;
    hardware.exact = true;
    RunHeadlessFrames(500);
    constexpr int frames = 5000;
    const auto start = std::chrono::steady_clock::now();
    RunHeadlessFrames(frames);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    hardware.exact = false;
    const double perSecond = frames / seconds.count();
    return {{name + " frames", perSecond, "frames/s", std::to_string(frames) + " frames"},
            {name + " speed", perSecond / 50, "x real", "target >= 200"}};
}

std::vector<BenchRow> BenchExactDisplay() {
    std::vector<BenchRow> rows = RunExact("exact 48K border stripes", borderStripes);
    for (BenchRow& row : RunExact("exact 48K multicolour", multicolour))
        rows.push_back(row);
    return rows;
}
} // namespace

MIRELT_BENCH(exact_display, BenchExactDisplay);
