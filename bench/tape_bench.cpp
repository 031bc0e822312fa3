// The tape deck on the booted free 48K ROM: a 48 KB block loaded by the LD-BYTES trap, and a
// block the trap leaves to the ROM, loaded in real time through the EAR bit as fast loading
// runs it (unpaced).
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "processor/flags.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> RomData(size_t length) {
    std::vector<uint8_t> data = {0xFF};
    uint8_t parity = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        data.push_back(uint8_t(i * 13 + 7));
        parity ^= data.back();
    }
    data.push_back(parity);
    return data;
}

// LD-BYTES called for a LOAD of length bytes to destination, returning to DI; JR $ at 0x8000.
void CallLoadBytes(uint16_t destination, uint16_t length) {
    memory.banks[paging.slotBank[2]][0] = 0xF3;
    memory.banks[paging.slotBank[2]][1] = 0x18;
    memory.banks[paging.slotBank[2]][2] = 0xFE;
    cpu.sp = 0xFEFE;
    WriteByte(0xFEFE, 0x00);
    WriteByte(0xFEFF, 0x80);
    cpu.a = 0xFF;
    cpu.flagC = true;
    cpu.ix = destination;
    cpu.de = length;
    cpu.pc = romLoadBytes;
}

std::vector<BenchRow> BenchInstantLoad() {
    StartHeadlessMachine(0);
    if (headlessPlatform.messages > 0) return {{"tape instant load", 0, "-", "no ROM to boot"}};
    RunHeadlessFrames(150);
    const uint16_t length = 0xC000; // 48 KB, from 0x4000 to the top
    InsertTape({MakeStandardBlock(RomData(length), 1000)}, "bench.tap");
    const int loads = 200;
    bool loaded = true;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; ++i) {
        RewindTape();
        CallLoadBytes(0x4000, length);
        RunTapeTrap();
        loaded = loaded && cpu.pc == romLoadSaveReturn && cpu.flagC;
    }
    std::chrono::duration<double, std::micro> micros = std::chrono::steady_clock::now() - start;
    EjectTape();
    return {{"tape instant load 48 KB block", micros.count() / loads, "us/block",
             loaded ? "LD-BYTES trap" : "FAILED to load"}};
}

std::vector<BenchRow> BenchRealTimeLoad() {
    StartHeadlessMachine(0);
    if (headlessPlatform.messages > 0) return {{"tape real-time load", 0, "-", "no ROM to boot"}};
    RunHeadlessFrames(150);
    const uint16_t length = 0x4000;
    TapeBlock block = MakeStandardBlock(RomData(length), 1000);
    block.id = 0x11; // a pilot pulse the trap does not take for the ROM's
    block.pilotPulse = romPilotPulse + 1;
    InsertTape({block}, "bench.tzx");
    CallLoadBytes(0xA000, length);
    const int64_t tapeStart = MachineTstates();
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 100000 && cpu.pc != 0x8001; ++frame)
        RunHeadlessFrames(1);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const double tapeSeconds = double(MachineTstates() - tapeStart) / 3500000.0;
    const bool loaded = cpu.pc == 0x8001 && cpu.flagC;
    EjectTape();
    return {{"tape real-time load 16 KB block", tapeSeconds / seconds.count(), "x real",
             loaded ? "target >= 100" : "FAILED to load"}};
}

} // namespace

MIRELT_BENCH(tape_instant_load, BenchInstantLoad);
MIRELT_BENCH(tape_real_time_load, BenchRealTimeLoad);
