// Emulated processor speed on a mixed workload: loads and stores, 8-bit ALU, 16-bit
// arithmetic, relative and absolute jumps, calls and returns, CB bit operations, indexed
// forms with DD, FD, DD CB and FD CB, and ED block moves and arithmetic.
#include "bench/bench.h"
#include "machine/memory.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "spectrum/frame_loop.h"

#include <chrono>
#include <cstring>
#include <initializer_list>

namespace {
// clang-format off
const std::initializer_list<uint8_t> workload = {
    0x31, 0x00, 0xF0,        // 8000 LD SP,0xF000
    0x21, 0x00, 0x90,        // 8003 top: LD HL,0x9000
    0x11, 0x00, 0xA0,        // 8006 LD DE,0xA000
    0x06, 0x10,              // 8009 LD B,16
    0x0E, 0x03,              // 800B LD C,3
    0x7E,                    // 800D loop: LD A,(HL)
    0x81,                    // 800E ADD A,C
    0xEE, 0x5A,              // 800F XOR 0x5A
    0x12,                    // 8011 LD (DE),A
    0xCB, 0x27,              // 8012 SLA A
    0x30, 0x01,              // 8014 JR NC,+1
    0x0C,                    // 8016 INC C
    0xCB, 0x4F,              // 8017 BIT 1,A
    0x28, 0x02,              // 8019 JR Z,+2
    0xCB, 0x11,              // 801B RL C
    0x23,                    // 801D INC HL
    0x13,                    // 801E INC DE
    0xCD, 0x80, 0x80,        // 801F CALL sub
    0x10, 0xE9,              // 8022 DJNZ loop
    0x2A, 0x00, 0xA0,        // 8024 LD HL,(0xA000)
    0x09,                    // 8027 ADD HL,BC
    0x22, 0x02, 0xA0,        // 8028 LD (0xA002),HL
    0xDD, 0x21, 0x00, 0xA0,  // 802B LD IX,0xA000
    0xFD, 0x21, 0x00, 0x90,  // 802F LD IY,0x9000
    0xDD, 0x7E, 0x05,        // 8033 LD A,(IX+5)
    0xFD, 0x86, 0x03,        // 8036 ADD A,(IY+3)
    0xDD, 0x77, 0x07,        // 8039 LD (IX+7),A
    0xDD, 0x34, 0x08,        // 803C INC (IX+8)
    0xDD, 0xCB, 0x09, 0xC6,  // 803F SET 0,(IX+9)
    0xFD, 0xCB, 0x02, 0x46,  // 8043 BIT 0,(IY+2)
    0xDD, 0x19,              // 8047 ADD IX,DE
    0x21, 0x00, 0x90,        // 8049 LD HL,0x9000
    0x11, 0x00, 0xB0,        // 804C LD DE,0xB000
    0x01, 0x10, 0x00,        // 804F LD BC,16
    0xED, 0xB0,              // 8052 LDIR
    0xED, 0x52,              // 8054 SBC HL,DE
    0xED, 0x44,              // 8056 NEG
    0xC3, 0x03, 0x80,        // 8058 JP top
};
const std::initializer_list<uint8_t> subroutine = {
    0xC5,                    // 8080 sub: PUSH BC
    0x47,                    // 8081 LD B,A
    0xE6, 0x0F,              // 8082 AND 0x0F
    0xFE, 0x08,              // 8084 CP 8
    0x38, 0x01,              // 8086 JR C,+1
    0x2F,                    // 8088 CPL
    0xB0,                    // 8089 OR B
    0xC1,                    // 808A POP BC
    0xC9,                    // 808B RET
};
// clang-format on

void Place(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes)
        WriteByte(address++, byte);
}

void SetUpWorkload() {
    BuildParityTable();
    std::memset(memory.banks, 0, sizeof memory.banks);
    const uint8_t map48[5] = {8, 5, 1, 2, 8};
    std::memcpy(paging.slotBank, map48, sizeof paging.slotBank);
    paging.screenBank = 5;
    Place(0x8000, workload);
    Place(0x8080, subroutine);
    for (int i = 0; i < 256; ++i)
        WriteByte(0x9000 + i, uint8_t(i * 37 + 11));
    cpu.pc = 0x8000;
    cpu.iff1 = cpu.iff2 = false;
}

// Runs in slices that keep the counter far below the frame end, so no HALT-style run or
// frame end is ever involved.
double RunSeconds(int64_t tstates) {
    auto start = std::chrono::steady_clock::now();
    int64_t done = 0;
    while (done < tstates) {
        frameClock.tstateCounter = -2000000000;
        while (frameClock.tstateCounter < -1000000000)
            StepInstruction();
        done += int64_t(frameClock.tstateCounter) + 2000000000;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() * double(tstates) / double(done);
}

std::vector<BenchRow> BenchProcessor() {
    SetUpWorkload();
    RunSeconds(200000000); // warm up
    double best = 1e9;
    const int64_t tstates = 1000000000;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, RunSeconds(tstates));
    double mhz = double(tstates) / best / 1e6;
    return {{"processor: mixed workload", mhz, "MHz", "emulated T-states per second / 10^6"},
            {"processor: multiple of 3.5 MHz", mhz / 3.5, "x", "target 1000 MHz = 285x"}};
}
} // namespace

MIRELT_BENCH(processor, BenchProcessor);
