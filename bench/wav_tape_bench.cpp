// A ten-minute tape of turbo blocks (nothing the ROM saves, so every edge is kept as recorded)
// saved as a WAV recording and read back: how fast each goes, and what the tape read takes in
// memory.
#include "bench/bench.h"
#include "tape/tape_block.h"
#include "tape/wav_reader.h"
#include "tape/wav_writer.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A turbo block of the given data: pilot, syncs, bits of 600 and 1200 T-states, half a second
// of pause.
TapeBlock TurboBlock(const std::vector<uint8_t>& data) {
    TapeBlock block = MakeStandardBlock(data, 500);
    block.id = 0x11;
    block.pilotPulse = 1000;
    block.pilotPulses = 2000;
    block.sync1Pulse = 300;
    block.sync2Pulse = 400;
    block.zeroPulse = 600;
    block.onePulse = 1200;
    return block;
}

std::vector<BenchRow> BenchWavTape() {
    // 15 blocks of 10 KB, each some 41 seconds of signal.
    std::vector<TapeBlock> blocks;
    uint32_t seed = 1;
    for (int b = 0; b < 15; ++b) {
        std::vector<uint8_t> data(10240);
        for (uint8_t& byte : data)
            byte = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
        blocks.push_back(TurboBlock(data));
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / "mirelt-bench-tape.wav").string();
    std::string reason;
    auto start = std::chrono::steady_clock::now();
    const bool saved = SaveTapeAsWav(blocks, path, reason);
    const std::chrono::duration<double> writing = std::chrono::steady_clock::now() - start;
    const double minutes =
        saved ? double(std::filesystem::file_size(path) - 44) / wavTapeRate / 60 : 0;
    std::vector<TapeBlock> read;
    start = std::chrono::steady_clock::now();
    const bool loaded = saved && ReadWavTapeFile(path, read, reason);
    const std::chrono::duration<double> reading = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(path);
    size_t bytes = 0;
    for (const TapeBlock& block : read)
        bytes += block.body.size();
    const std::string note = loaded ? std::to_string(int(minutes + 0.5)) + " minutes of tape"
                                    : "FAILED: " + reason;
    return {{"WAV tape write", writing.count(), "s", note},
            {"WAV tape read", reading.count(), "s", note + ", every edge kept"},
            {"WAV tape in memory", double(bytes) / (1 << 20), "MB", "target <= 16"}};
}

} // namespace

MIRELT_BENCH(wav_tape, BenchWavTape);
