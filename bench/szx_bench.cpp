// A quick save and a quick load of a 128 in the SZX slot: the file written through the atomic
// writer and read back, pages and the machine's own block compressed.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "snapshots/szx.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
std::vector<BenchRow> SzxBench() {
    StartHeadlessMachine(1, false);
    RunHeadlessFrames(10); // the start-up ROM clears the RAM
    // Half the bytes random, as code and data compress about that well.
    uint32_t random = 0x2545F491u;
    for (int bank = 0; bank < 8; ++bank)
        for (int i = 0; i < 16384; ++i) {
            random ^= random << 13, random ^= random >> 17, random ^= random << 5;
            memory.banks[bank][i] = i % 2 ? uint8_t(random) : uint8_t(i >> 6);
        }
    char pattern[] = "/tmp/mirelt-szx-bench-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const std::string path = std::string(pattern) + "/quick-save.szx";
    constexpr int rounds = 50;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        SaveSZX(path);
    const double saveMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
    start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        LoadSZX(path);
    const double loadMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
    const std::string size = std::to_string(std::filesystem::file_size(path) / 1024) + " KB a file";
    std::filesystem::remove_all(pattern);
    return {{"SZX quick save, 128K", saveMs, "ms", size},
            {"SZX quick load, 128K", loadMs, "ms", ""}};
}
} // namespace

MIRELT_BENCH(szx, SzxBench);
