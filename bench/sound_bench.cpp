// The AY generator's cost per sample, and the whole 128 unpaced with the AY playing, against
// a platform that does nothing, so the figures are the emulation's own.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// All three tones, noise on every channel and a triangle envelope on channel A.
void PlayBusyAY(int32_t noisePeriodRegister) {
    const int32_t registers[14] = {200,  0,    45, 1,  30,  2, noisePeriodRegister,
                                   0x00, 0x10, 15, 12, 100, 0, 14};
    for (int32_t reg = 0; reg < 14; ++reg)
        AYWriteRegister(reg, registers[reg]);
}

// The best of a few runs, so that a busy machine disturbs the figure less.
template <typename Run> double BestSeconds(Run run) {
    double best = 1e30;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto start = Clock::now();
        run();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

BenchRow AYSampleCost(int32_t noisePeriodRegister, const char* name, bool apart = false) {
    AYInit(1773000.0, 22050);
    PlayBusyAY(noisePeriodRegister);
    const int samples = 22050 * 50;
    int64_t sum = 0;
    uint8_t shares[3];
    double seconds = BestSeconds([&] {
        for (int i = 0; i < samples; ++i) {
            if (i % 40 == 0) AYBeginBlock(); // about every 800 instructions
            sum += apart ? AYNextSampleApart(shares) : AYNextSample();
        }
    });
    return {name, seconds * 1e9 / samples, "ns",
            "mean output " + std::to_string(sum / (3 * int64_t(samples)))};
}

std::vector<BenchRow> AYSampleBench() {
    return {AYSampleCost(1, "AYNextSample, tone+noise(period 1)+envelope"),
            AYSampleCost(16, "AYNextSample, tone+noise(period 16)+envelope"),
            AYSampleCost(16, "AYNextSampleApart (stereo), noise period 16", true)};
}

// Sets the AY playing, then a loop of memory reads and writes, arithmetic and beeper OUTs.
std::vector<uint8_t> BusyProgram() {
    std::vector<uint8_t> program = {0xF3, 0x0E, 0xFD}; // DI; LD C,0xFD
    const uint8_t registers[14] = {200, 0, 45, 1, 30, 2, 5, 0x00, 0x10, 15, 12, 100, 0, 14};
    for (uint8_t reg = 0; reg < 14; ++reg)
        // LD B,0xFF; LD A,reg; OUT (C),A; LD B,0xBF; LD A,value; OUT (C),A
        program.insert(program.end(), {0x06, 0xFF, 0x3E, reg, 0xED, 0x79, 0x06, 0xBF, 0x3E,
                                       registers[reg], 0xED, 0x79});
    uint16_t loop = uint16_t(0x8000 + program.size());
    program.insert(program.end(), {
                                      0x21, 0x00, 0xC0,                        // loop: LD HL,0xC000
                                      0x06, 0x00,                              // LD B,0
                                      0x7E,                                    // inner: LD A,(HL)
                                      0x80,                                    // ADD A,B
                                      0x77,                                    // LD (HL),A
                                      0x23,                                    // INC HL
                                      0xE6, 0x10,                              // AND 0x10
                                      0xD3, 0xFE,                              // OUT (0xFE),A
                                      0x10, 0xF7,                              // DJNZ inner
                                      0xC3, uint8_t(loop), uint8_t(loop >> 8), // JP loop
                                  });
    return program;
}

// The same program in either timing mode, so the two rows compare like for like; with the AY's
// shares kept for stereo, the unpaced row alone.
std::vector<BenchRow> Machine128Rows(bool exact, bool shares = false) {
    // No 128 ROM is needed, the program runs in RAM: the messages about them are not shown.
    StartHeadlessMachine(1, false);
    hardware.exact = exact;
    AYInit(1773000.0, 22050);
    OpenWaveOutput();
    QueueFirstWaveBuffers();

    std::vector<uint8_t> program = BusyProgram();
    for (size_t i = 0; i < program.size(); ++i)
        WriteByte(0x8000 + uint32_t(i), program[i]);
    cpu.pc = 0x8000;
    cpu.sp = 0xFF00;

    RunHeadlessFrames(50); // warm up, and let the AY set-up run
    samplingKeepsAyShares = shares;
    const int frames = 2000;
    double perSecond = frames / BestSeconds([&] { RunHeadlessFrames(frames); });
    samplingKeepsAyShares = false;
    CloseWaveOutput();
    hardware.exact = false;
    if (shares)
        return {{"128 machine with AY, stereo shares, unpaced", perSecond, "frames/s",
                 "3 tones, noise on all, envelope"}};
    const std::string name = exact ? "exact 128 machine with AY" : "128 machine with AY";
    return {{name + ", unpaced", perSecond, "frames/s", "3 tones, noise on all, envelope"},
            {name + ", speed", perSecond / 50.0, "x real", "target >= 200"}};
}

std::vector<BenchRow> Machine128Bench() {
    std::vector<BenchRow> rows = Machine128Rows(false);
    for (const BenchRow& row : Machine128Rows(true))
        rows.push_back(row);
    rows.push_back(Machine128Rows(false, true).front());
    return rows;
}

} // namespace

MIRELT_BENCH(ay_sample, AYSampleBench);
MIRELT_BENCH(machine_128_ay, Machine128Bench);
