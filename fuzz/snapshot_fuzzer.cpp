// Feeds every input to both snapshot loaders. Besides the sanitizers' checks, a refused file
// must leave the machine exactly as it was and say so in one message box.
#include "fuzz_machine.h"

#include "machine/keyboard.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "snapshots/z80.h"
#include "sound/ay.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// What a refused load must leave alone. The defaulted comparison takes in each member, so a new
// one is checked as soon as Capture fills it.
struct MachineImage {
    std::array<uint32_t, 20> registers;
    std::vector<uint8_t> memory;
    std::array<int32_t, 9> paging;
    std::array<int32_t, 17> ay;
    uint32_t border;
    std::array<uint8_t, 8> keys;
    std::string caption;
    bool operator==(const MachineImage&) const = default;
};

// The arrays start uninitialised, so an element left unfilled here could make two equal machines
// compare different.
MachineImage Capture() {
    MachineImage m;
    m.registers = {cpu.a,     GetFlagsByte(), cpu.b,     cpu.c,    cpu.de,   cpu.hl,    cpu.sp,
                   cpu.pc,    cpu.ix,         cpu.iy,    cpu.i,    cpu.rLow, cpu.rHigh, cpu.altAF,
                   cpu.altBC, cpu.altDE,      cpu.altHL, cpu.iff1, cpu.iff2, cpu.im};
    m.memory.assign(&memory.banks[0][0], &memory.banks[0][0] + sizeof memory.banks);
    m.paging = {paging.slotBank[0], paging.slotBank[1], paging.slotBank[2],
                paging.slotBank[3], paging.slotBank[4], int32_t(hardware.model),
                paging.enabled,     paging.last7FFD,    paging.screenBank};
    std::copy(ay.registers.begin(), ay.registers.end(), m.ay.begin());
    // Entries 0 to 15 are the sound registers; the last is the selected register.
    m.ay[16] = ay.selected;
    m.border = FuzzPlatform().backgroundColour;
    m.keys = keyboard.rows;
    m.caption = FuzzPlatform().caption;
    return m;
}

// Runs one loader from the current machine. An accepted file may change anything and is not
// checked further; a refused one is held against the image taken before the load.
void Check(bool (*load)(std::span<const uint8_t>, const std::string&),
           std::span<const uint8_t> file, const char* name) {
    // Messages left from an earlier load would spoil the count below.
    FuzzPlatform().messages.clear();
    MachineImage before = Capture();
    if (load(file, "fuzz.snapshot")) return;
    bool reported = FuzzPlatform().messages.size() == 1 &&
                    FuzzPlatform().messages[0].icon == MessageIcon::Exclamation;
    // When both checks fail, only the missing report is named. The abort makes the fuzzer keep the
    // input.
    if (!(before == Capture()) || !reported) {
        std::fprintf(stderr, "%s refused the file but %s\n", name,
                     reported ? "changed the machine" : "did not report it once");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzMachine();
    return 0;
}

// An odd length starts from the 128, so a 49179-byte 48K SNA is loaded over a 128.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> file(data, size);
    // Start each input from the same machine, 48K or 128 by the input's length.
    SelectModel(Model(int(size & 1)));
    Check(LoadSNAFromBytes, file, "LoadSNA");
    // The first loader may have accepted the input and changed the machine, so the model is
    // selected again.
    SelectModel(Model(int(size & 1)));
    Check(LoadZ80FromBytes, file, "LoadZ80");
    return 0;
}
