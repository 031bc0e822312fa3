// Writes a seed corpus for the tape fuzzer into the folder given: a TAP of a header and a data
// block, a TZX with every kind of block the player plays and the flow between them, a PZX with
// every kind of PZX block, and a short WAV recording of a ROM block.
#include "tests/tape/pzx_builder.h"
#include "tests/tape/tape_builder.h"
#include "tests/tape/wav_synth.h"

#include <cstdio>
#include <string>

namespace {
bool Write(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tape_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes header = RomHeader(3, "seed", 4, 0x8000, 32768);
    const Bytes data = RomBlock(0xFF, {1, 2, 3, 4});
    TurboTimings turbo{1000, 300, 400, 500, 1000, 20, 5, 1};
    const Bytes generalized = {0x00, 0x58, 0x02, 0xBC, 0x02, 0x00, 0x05, 0x00,
                               0x00, 0x2C, 0x01, 0x03, 0x58, 0x02, 0xA0};
    const Bytes tzx = Cat({TzxHeader(),
                           TzxStandard(header, 10),
                           TzxTurbo(data, turbo),
                           TzxTone(300, 5),
                           TzxPulses({100, 200}),
                           TzxPureData({0xF0}, 300, 600, 4, 1),
                           TzxDirect({0xAA}, 79, 8, 1),
                           TzxCsw({3, 0, 0x10, 0x27, 0, 0}, 44100, 1, 2),
                           TzxGeneralized(1, 1, 2, 1, 3, 1, 2, generalized),
                           TzxLoop(3),
                           TzxTone(10, 2),
                           Bytes{0x25},
                           TzxCall({2, 3}),
                           TzxRelative(0x23, 4),
                           TzxTone(20, 1),
                           Bytes{0x27},
                           TzxLevel(1),
                           Bytes{0x27},
                           TzxText(0x30, "seed"),
                           Bytes{0x2A, 0, 0, 0, 0},
                           TzxPause(0)});
    const Bytes pzx =
        Cat({PzxHeader(std::string("Seed\0Author\0Nobody", 18)), PzxRomBlock(header),
             PzxPulses({0x8000 | 100, 1000, 0, 300, 0x8001, 0x8001, 0x86A0}),
             PzxData(13, false, 945, {600, 600}, {1200, 1200}, {0xA5, 0x38}),
             PzxData(9, true, 0, {100, 0}, {0, 100}, {0x6C, 0x80}),
             PzxData(3, true, 50, {530, 520, 530, 4689}, {530, 520, 530, 520, 530, 4689}, {0xA0}),
             PzxPause(3500, true), PzxPause(7000, false), PzxBlock("BRWS", {'S', 'e', 'e', 'd'}),
             PzxBlock("STOP", {1, 0}), PzxBlock("STOP", {0, 0}), PzxBlock("abcd", {1})});
    // A data block's pilot, syncs and two bytes, at 8 kHz: short enough for the fuzzer.
    const Bytes wav =
        SynthWav(RomSignal({RomBlock(0xFF, {0x42})}, 20), {.rate = 8000, .bits = 8, .noise = 0.1});
    const bool ok = Write(folder + "/seed.tap", Cat({TapBlock(header), TapBlock(data)})) &&
                    Write(folder + "/seed.tzx", tzx) && Write(folder + "/seed.pzx", pzx) &&
                    Write(folder + "/seed.wav", wav);
    return ok ? 0 : 1;
}
