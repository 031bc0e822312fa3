// The whole 48K machine unpaced: processor, screen marking and refresh, sampling and the frame
// end, against a platform that does nothing, so the figures are the emulation's own.
#include "bench/bench.h"
#include "bench/headless_platform.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<BenchRow> Measure(const std::string& name, int frames) {
    auto start = std::chrono::steady_clock::now();
    RunHeadlessFrames(frames);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    double perSecond = frames / seconds.count();
    return {{name + " frames", perSecond, "frames/s", std::to_string(frames) + " frames"},
            {name + " speed", perSecond / 50, "x real", "target >= 200"}};
}

// Copies a back buffer at 0x9000 over the whole screen, bitmap and attributes, with LDIR, as
// games that draw off screen do: every T-state of the frame goes into screen writes. The
// source changes once per copy, and the border and beeper follow it.
const std::vector<uint8_t> backBufferCopier = {
    0xF3,             // 8000 di
    0x21, 0x00, 0x90, // 8001 ld hl,0x9000
    0x11, 0x00, 0x40, // 8004 ld de,0x4000
    0x01, 0x00, 0x1B, // 8007 ld bc,0x1B00
    0xED, 0xB0,       // 800A ldir
    0x2B,             // 800C dec hl
    0x34,             // 800D inc (hl)
    0x7E,             // 800E ld a,(hl)
    0xD3, 0xFE,       // 800F out (0xFE),a
    0x18, 0xED,       // 8011 jr 8000
};

// The worst case: PUSH DE from 0x5B00 down fills the whole screen about 1.7 times a frame.
const std::vector<uint8_t> pushFiller = {
    0xF3,                                           // 8000 di
    0x11, 0x00, 0x00,                               // 8001 ld de,0
    0x31, 0x00, 0x5B,                               // 8004 ld sp,0x5B00
    0x06, 0xD8,                                     // 8007 ld b,216
    0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, // 8009 push de x 16
    0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, 0xD5, //
    0x10, 0xEE,                                     // 8019 djnz 8009
    0x13,                                           // 801B inc de
    0x7B,                                           // 801C ld a,e
    0xD3, 0xFE,                                     // 801D out (0xFE),a
    0x18, 0xE3,                                     // 801F jr 8004
};

std::vector<BenchRow> RunProgram(const std::string& name, const std::vector<uint8_t>& program) {
    StartHeadlessMachine(0);
    for (size_t i = 0; i < 0x1B00; ++i)
        memory.banks[paging.slotBank[2]][0x1000 + i] = uint8_t(i * 37);
    std::memcpy(&memory.banks[paging.slotBank[2]][0], program.data(), program.size());
    cpu.pc = 0x8000;
    RunHeadlessFrames(500); // warm up, as the booted ROM is by its boot
    return Measure(name, 5000);
}

std::vector<BenchRow> BenchBootedROM() {
    StartHeadlessMachine(0);
    // Without the staged ROM the figure would time an empty machine.
    if (headlessPlatform.messages > 0)
        return {{"machine 48K booted ROM", 0, "-", "no ROM to boot"}};
    RunHeadlessFrames(150); // boot to the BASIC prompt
    return Measure("machine 48K booted ROM", 20000);
}

std::vector<BenchRow> BenchScreenHeavy() {
    std::vector<BenchRow> rows = RunProgram("machine 48K back-buffer copy", backBufferCopier);
    for (BenchRow& row : RunProgram("machine 48K PUSH screen fill", pushFiller)) {
        if (row.unit == "x real") row.note = "worst case";
        rows.push_back(row);
    }
    return rows;
}
} // namespace

MIRELT_BENCH(machine_booted_rom, BenchBootedROM);
MIRELT_BENCH(machine_screen_heavy, BenchScreenHeavy);
