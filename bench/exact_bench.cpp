// The exact-hardware mode unpaced: the booted 48K ROM, and a loop that runs from contended
// memory and reads and writes the screen on the 48K and the 128, so that nearly every bus cycle
// looks up the ULA's hold.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "sound/ay.h"
#include "spectrum/frame.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// clang-format off
const std::vector<uint8_t> contendedLoop = {
    0xF3,             // 6000 di
    0x21, 0x00, 0x40, // 6001 top: ld hl,0x4000
    0x01, 0x00, 0x18, // 6004 ld bc,0x1800
    0x7E,             // 6007 loop: ld a,(hl)
    0x2F,             // 6008 cpl
    0x77,             // 6009 ld (hl),a
    0x23,             // 600A inc hl
    0x0B,             // 600B dec bc
    0x78,             // 600C ld a,b
    0xB1,             // 600D or c
    0x20, 0xF7,       // 600E jr nz,loop
    0xD3, 0xFE,       // 6010 out (0xFE),a
    0x18, 0xED,       // 6012 jr top
};
// clang-format on

double BestFramesPerSecond(int frames) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        RunHeadlessFrames(frames);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::max(best, frames / seconds.count());
    }
    return best;
}

std::vector<BenchRow> Rows(const std::string& name, double perSecond, const std::string& note) {
    return {{name + " frames", perSecond, "frames/s", "exact hardware"},
            {name + " speed", perSecond / 50, "x real", note}};
}

std::vector<BenchRow> ExactBootedROM() {
    StartHeadlessMachine(0);
    if (headlessPlatform.messages > 0) return {{"exact 48K booted ROM", 0, "-", "no ROM to boot"}};
    hardware.exact = true;
    RunHeadlessFrames(150); // boot to the BASIC prompt
    const double perSecond = BestFramesPerSecond(3000);
    hardware.exact = false;
    return Rows("exact 48K booted ROM", perSecond, "target >= 200");
}

std::vector<BenchRow> ExactContendedLoop(int32_t model, const std::string& name) {
    // The loop runs in RAM: a missing 128 ROM does not matter.
    StartHeadlessMachine(model, false);
    hardware.exact = true;
    for (size_t i = 0; i < contendedLoop.size(); ++i)
        WriteByte(uint32_t(0x6000 + i), contendedLoop[i]);
    cpu.pc = 0x6000;
    if (model != 0) {
        // The AY playing as in the simplified 128's row: three tones, noise, an envelope.
        const int32_t registers[14] = {200, 0, 45, 1, 30, 2, 16, 0x00, 0x10, 15, 12, 100, 0, 14};
        for (int32_t reg = 0; reg < 14; ++reg)
            AYWriteRegister(reg, registers[reg]);
    }
    RunHeadlessFrames(100);
    const double perSecond = BestFramesPerSecond(3000);
    hardware.exact = false;
    return Rows(name, perSecond, "contended worst case");
}

std::vector<BenchRow> ExactContendedLoop48K() {
    return ExactContendedLoop(0, "exact 48K contended loop");
}

std::vector<BenchRow> ExactContendedLoop128() {
    return ExactContendedLoop(1, "exact 128 contended loop");
}

} // namespace

MIRELT_BENCH(exact_processor_48k_rom, ExactBootedROM);
MIRELT_BENCH(exact_processor_48k_loop, ExactContendedLoop48K);
MIRELT_BENCH(exact_processor_128_loop, ExactContendedLoop128);
