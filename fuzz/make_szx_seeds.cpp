// Writes a seed corpus for the SZX fuzzer into the folder given: a 48K and a +3 as the writer
// saves them, a 128 put together by hand with raw and compressed pages, a 1.0 keyboard block,
// a creator with data of its own and blocks the reader skips, the damaged files the loader's
// tests refuse, and a +3 saved by the machine after a frame, with Mirelt's own block.
#include "fuzz_machine.h"
#include "snapshots/szx.h"
#include "snapshots/szx_file.h"
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"
#include "tests/snapshots/szx_damaged_files.h"
#include "tests/snapshots/szx_file_builder.h"

#include <cstdio>
#include <string>

using namespace szx_test;

namespace {
bool Write(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

SzxSnapshot Saved(SzxMachine machine) {
    SzxSnapshot s;
    s.machine = machine;
    s.creator = SzxCreator{"Mirelt", 1, 20};
    s.cpu.pc = 0x8000;
    s.cpu.sp = 0xFF00;
    s.cpu.im = 1;
    s.cpu.frameTStates = 1000;
    s.cpu.halted = true;
    s.ula = {7, 0x10, 0, 0x07};
    for (int page : SzxRequiredPages(machine)) {
        const Bytes pattern = PagePattern(page);
        SzxPage& stored = s.pages[size_t(page)].emplace();
        std::copy(pattern.begin(), pattern.end(), stored.begin());
    }
    if (machine != SzxMachine::Spectrum48K) {
        s.cpu.flagsWritten = true;
        s.ay = SzxAy{0, 7, {1, 0, 2, 0, 3, 0, 0x10, 0x38, 15, 16, 15, 0, 4, 14, 0, 0}};
        s.joystick = SzxJoystick{true, szxJoystickKempston, szxJoystickSinclair1};
    }
    s.keyboard = SzxKeyboard{false, szxJoystickCursor};
    return s;
}

Bytes ByHand() {
    SzxFileBuilder builder(2, 0);
    builder.Add("CRTR", Cat({Bytes{'s', 'e', 'e', 'd'}, Bytes(28, 0), {1, 0, 2, 0}, {5, 6, 7}}))
        .Add("Z80R", Cat({Bytes(24, 0x11),
                          {0x3F, 0x80, 1, 1, 2},
                          Little(70000, 4),
                          {4, 3},
                          Little(0x1234, 2)}))
        .Add("SPCR", {2, 0x15, 0, 0x12, 0, 0, 0, 0})
        .Add("ZXPR", {0, 0})
        .Add("KEYB", {1, 0, 0, 0});
    for (uint8_t page = 0; page < 8; ++page)
        builder.Add("RAMP", page % 3 ? PackedRamp(page, PagePattern(page))
                                     : RawRamp(page, Bytes(16384, page)));
    builder.Add("AY", Cat({{0, 16}, Bytes(16, 0xFF)})).Add("JOY", Cat({Little(0, 4), {8, 8}}));
    return builder.Build();
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_szx_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool written = Write(folder + "/model48k.szx", WriteSzx(Saved(SzxMachine::Spectrum48K))) &&
                   Write(folder + "/plus3.szx", WriteSzx(Saved(SzxMachine::Plus3))) &&
                   Write(folder + "/by-hand-128.szx", ByHand());
    int number = 0;
    for (const DamagedSzxFile& file : DamagedSzxFiles())
        written =
            written && Write(folder + "/damaged-" + std::to_string(number++) + ".szx", file.bytes);
    SetUpFuzzMachine();
    BuildMachine(Model::Plus3);
    RunFrame();
    return written && SaveSZX(folder + "/machine-plus3.szx") ? 0 : 1;
}
