// Writes a seed corpus for the RZX fuzzer into the folder given: the format's worked example,
// a file with every kind of block, compressed snapshots and frames, and repeats, and one that
// plays: a 48K snapshot of a program that reads a port in a loop, with frames that fit it.
#include "tests/snapshots/rzx_file_builder.h"

#include <algorithm>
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
        std::fprintf(stderr, "usage: make_rzx_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes frames = RzxCat({RzxFrameRecord(3500, 2, {0xBF, 0xFF}),
                                 RzxFrameRecord(3498, 0xFFFF), RzxFrameRecord(3600, 0)});
    const Bytes example = RzxCat({RzxHeader(), RzxCreatorBlock("MyRecorder", 1, 2),
                                  RzxSnapshotBlock(0, "sna", 27, Bytes(27, 0x3F)),
                                  RzxRecordingBlock(3, 1234, 0, frames)});
    const Bytes szx = {'Z', 'X', 'S', 'T', 1, 4, 0, 0, 'C', 'R', 'T', 'R', 0, 0, 0, 0};
    const Bytes later = RzxCat({RzxFrameRecord(0, 0), RzxFrameRecord(17000, 8, Bytes(8, 0xFF)),
                                RzxFrameRecord(16990, 0xFFFF), RzxFrameRecord(17010, 1, {0x1F})});
    const Bytes everything = RzxCat({
        RzxHeader(12, 1),
        RzxCreatorBlock("Seed", 0, 1, {1, 2}),
        RzxEnvelope(0x20, {1, 2, 3, 4, 5, 6, 7, 8}),
        RzxSnapshotBlock(2, "SZX", uint32_t(szx.size()), RzxZlib(szx)),
        RzxRecordingBlock(3, 100, 2, RzxZlib(frames)),
        RzxSnapshotBlock(1, "z80", 6, {1, 2, 3, 4, 'a', 0}),
        RzxRecordingBlock(4, 69000, 2, RzxZlib(later)),
        RzxRecordingBlock(1, 0, 1, RzxFrameRecord(5, 0xFFFF)),
        RzxEnvelope(0x21, {0, 8, 0xAA, 0, 8, 0xBB}),
    });
    // IN A,(0xFE); LD (HL),A; INC HL; JR back, from 0x8000 (on the stack at 0xFF00).
    Bytes sna(49179, 0);
    sna[10] = 0x90; // HL = 0x9000
    sna[24] = 0xFF; // SP = 0xFF00
    const Bytes code = {0xDB, 0xFE, 0x77, 0x23, 0x18, 0xFA};
    std::copy(code.begin(), code.end(), sna.begin() + 27 + 0x4000);
    sna[27 + 0xBF01] = 0x80;
    const Bytes plays = RzxCat({
        RzxHeader(),
        RzxSnapshotBlock(2, "sna", uint32_t(sna.size()), RzxZlib(sna)),
        RzxRecordingBlock(3, 0, 0,
                          RzxCat({RzxFrameRecord(8, 2, {1, 2}), RzxFrameRecord(8, 0xFFFF),
                                  RzxFrameRecord(4, 1, {3})})),
    });
    const bool ok = Write(folder + "/example.rzx", example) &&
                    Write(folder + "/everything.rzx", everything) &&
                    Write(folder + "/plays.rzx", plays);
    return ok ? 0 : 1;
}
