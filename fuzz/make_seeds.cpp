// Writes a seed corpus into the folder given: SNA and Z80 files saved from a 48K and a 128,
// and a compressed version 1 Z80 file.
#include "fuzz_machine.h"

#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "snapshots/z80.h"
#include "snapshots/z80_blocks.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    SetUpFuzzMachine();
    // A fixed seed makes each run write the same corpus.
    std::mt19937 random(1);
    for (int model : {0, 1}) {
        SelectModel(Model(model));
        // Every 700 bytes hold 300 random ones, then 400 that alternate 0x00 and 0xED.
        for (int bank = 0; bank < 8; ++bank)
            for (int i = 0; i < 16384; ++i)
                memory.banks[bank][i] = i % 700 < 300 ? uint8_t(random()) : uint8_t(0xED * (i & 1));
        // A 48K SNA has no field for PC and carries it on the stack, so SP needs RAM below it.
        cpu.sp = 0x9000;
        cpu.pc = 0x8000;
        // 0x15 pages RAM bank 5 in at 0xC000 and selects ROM 1, leaving the normal screen and
        // paging unlocked.
        if (model) PortOut(0x7FFD, 0x15);
        std::string name = folder + "/model" + std::to_string(model);
        if (!SaveSNA(name + ".sna") || !SaveZ80(name + ".z80")) return 1;
    }
    // A version 1 header is 30 bytes. PC at offset 6 must not be zero, which would mark a later
    // version; bit 5 of byte 12 says the memory is compressed.
    std::vector<uint8_t> v1(30, 0);
    v1[6] = 0x00;
    v1[7] = 0x80;
    v1[12] = 0x20;
    for (int bank : {5, 1, 2}) {
        std::vector<uint8_t> items = CompressBank(bank);
        v1.insert(v1.end(), items.begin(), items.end());
    }
    // The end marker of version 1 compressed memory.
    v1.insert(v1.end(), {0x00, 0xED, 0xED, 0x00});
    FILE* file = std::fopen((folder + "/version1.z80").c_str(), "wb");
    if (!file || std::fwrite(v1.data(), 1, v1.size(), file) != v1.size()) return 1;
    std::fclose(file);
    return 0;
}
