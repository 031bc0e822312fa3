// The exact-hardware machine's own paths unpaced: a loop that reads the floating bus, sends
// the byte to the border and beeper and pages with it through 0x7FFD and 0x1FFD, so nearly
// every instruction reaches a partially decoded port, on the 128 and the +3.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "spectrum/frame.h"

#include <chrono>
#include <string>
#include <vector>

namespace {
// clang-format off
const std::vector<uint8_t> portLoop = {
    0xF3,             // 8000 di
    0x01, 0xFD, 0x0F, // 8001 ld bc,0x0FFD
    0xED, 0x78,       // 8004 loop: in a,(c)
    0xD3, 0xFE,       // 8006 out (0xFE),a
    0xE6, 0x07,       // 8008 and 7
    0x06, 0x7F,       // 800A ld b,0x7F
    0xED, 0x79,       // 800C out (c),a     bank a at 0xC000
    0xE6, 0x04,       // 800E and 4
    0x06, 0x1F,       // 8010 ld b,0x1F
    0xED, 0x79,       // 8012 out (c),a     +3: ROM high bit
    0x06, 0x0F,       // 8014 ld b,0x0F
    0x18, 0xEC,       // 8016 jr loop
};
// clang-format on

std::vector<BenchRow> RunPortLoop(int32_t model, const std::string& name) {
    // The loop runs in RAM at 0x8000 (bank 2 in every map it selects): no ROM is needed.
    StartHeadlessMachine(model, false);
    hardware.exact = true;
    for (size_t i = 0; i < portLoop.size(); ++i)
        WriteByte(uint32_t(0x8000 + i), portLoop[i]);
    cpu.pc = 0x8000;
    RunHeadlessFrames(100);
    constexpr int frames = 3000;
    const auto start = std::chrono::steady_clock::now();
    RunHeadlessFrames(frames);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    hardware.exact = false;
    const double perSecond = frames / seconds.count();
    return {{name + " frames", perSecond, "frames/s", "exact hardware"},
            {name + " speed", perSecond / 50, "x real", "port-heavy worst case"}};
}

std::vector<BenchRow> BenchExactPorts() {
    std::vector<BenchRow> rows = RunPortLoop(1, "exact 128 floating bus and paging");
    for (const BenchRow& row : RunPortLoop(4, "exact +3 floating bus and paging"))
        rows.push_back(row);
    return rows;
}
} // namespace

MIRELT_BENCH(exact_machine_ports, BenchExactPorts);
