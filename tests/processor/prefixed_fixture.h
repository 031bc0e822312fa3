#pragma once
// A 48K memory map with RAM from 0x4000 and a known register state, for the prefixed groups,
// which the tests drive through the main loop's StepInstruction.
#include "spectrum/frame_loop.h"
#include "support/machine_48k.h"
#include "support/test_platform.h"

#include <ostream>

struct CpuState {
    uint8_t a, b, c, i, rHigh, im;
    uint16_t de, hl, sp, pc, ix, iy, altAF, altBC, altDE, altHL;
    uint32_t rLow;
    bool iff1, iff2;
    uint8_t f;

    static CpuState Capture() {
        return {cpu.a,     cpu.b,     cpu.c,    cpu.i,    cpu.rHigh, cpu.im,        cpu.de,
                cpu.hl,    cpu.sp,    cpu.pc,   cpu.ix,   cpu.iy,    cpu.altAF,     cpu.altBC,
                cpu.altDE, cpu.altHL, cpu.rLow, cpu.iff1, cpu.iff2,  GetFlagsByte()};
    }
    bool operator==(const CpuState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CpuState& s) {
    return out << "A=" << int(s.a) << " F=" << int(s.f) << " B=" << int(s.b) << " C=" << int(s.c)
               << " DE=" << s.de << " HL=" << s.hl << " SP=" << s.sp << " PC=" << s.pc
               << " IX=" << s.ix << " IY=" << s.iy << " I=" << int(s.i) << " R=" << s.rLow << "/"
               << int(s.rHigh) << " IM=" << int(s.im) << " IFF=" << s.iff1 << s.iff2;
}

class PrefixedTest : public Machine48KTest {
  protected:
    static constexpr uint16_t origin = 0x8000;

    void SetUp() override {
        Machine48KTest::SetUp();
        cpu.pc = 0;
        frameClock.tstateCounter = -1000000; // far from a frame end
    }

    static uint8_t Peek(uint16_t address) { return ReadByte(address); }

    // Places an instruction at origin and points PC at it.
    static void Place(std::initializer_list<uint8_t> bytes) {
        Poke(origin, bytes);
        cpu.pc = origin;
    }
};
