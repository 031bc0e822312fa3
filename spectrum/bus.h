#pragma once
// The bus the Spectrum gives its processor (processor/bus.h), one per timing mode: memory
// through the slot map (machine/memory.h), the ports, and in exact-hardware mode the ULA's
// contention.
#include "machine/contention.h"
#include "machine/memory.h"
#include "processor/bus.h"
#include "processor/clock.h"
#include "processor/hot_inline.h"
#include "spectrum/ports.h"

#include <cstdint>

// The ULA's hold at the present T-state, whatever the address.
HOT_INLINE void HoldForULA() {
    const uint32_t frameTstate = uint32_t(FrameTstate());
    if (frameTstate < uint32_t(ulaContentionLength))
        frameClock.tstateCounter += ulaContentionDelay[frameTstate];
}

HOT_INLINE bool AddressContended(uint32_t address) {
    return slotMap.contended[address >> 14];
}

// A port cycle's four T-states as the ULA holds them: by the high byte when it addresses
// contended memory, and on its own port (A0 = 0) from the second T-state on. The four
// patterns: high byte contended and A0 = 0: C:1 C:3; contended and A0 = 1: C:1 C:1 C:1 C:1;
// not contended and A0 = 0: N:1 C:3; not contended and A0 = 1: N:4. The +2A/+3 gate array
// holds no port cycle.
HOT_INLINE void BeginPortCycle(uint16_t port, bool highContended) {
    if (contentionMemoryCyclesOnly) {
        ++frameClock.tstateCounter;
        return;
    }
    if (highContended) HoldForULA();
    ++frameClock.tstateCounter;
    if (highContended || !(port & 1)) HoldForULA();
}

HOT_INLINE void EndPortCycle(uint16_t port, bool highContended) {
    if (highContended && (port & 1) && !contentionMemoryCyclesOnly) {
        for (int i = 0; i < 2; ++i) {
            ++frameClock.tstateCounter;
            HoldForULA();
        }
        ++frameClock.tstateCounter;
    } else {
        frameClock.tstateCounter += 3;
    }
}

// Exact, Held false: the same cycles without the ULA's holds, for the stretches of the frame
// where it holds nothing (machine/contention.h: ulaHeldFrom, ulaHeldUntil).
template <bool Exact, bool Held = Exact> struct SpectrumBus {
    static constexpr bool exact = Exact;
    using PrefixRunBus = SpectrumBus<Exact, Exact>;

    static HOT_INLINE uint8_t Read(uint32_t address) { return ReadPagedByte(address); }
    // The exact write cycles: what the ULA has read this frame of a screen byte is drawn
    // before the byte changes.
    static HOT_INLINE void Write(uint32_t address, uint8_t value) {
        if constexpr (Exact)
            WriteByteSeenByULA(address, value);
        else
            WritePagedByte(address, value);
    }
    static HOT_INLINE uint8_t In(uint16_t port) { return WatchedPortIn(port); }
    static HOT_INLINE void Out(uint16_t port, uint8_t value) { PortOut(port, value); }

    static HOT_INLINE void HoldMemoryCycle(uint32_t address) {
        if (Held && AddressContended(address)) HoldForULA();
    }
    // The 48K and 128 ULAs hold each internal T-state that leaves a contended address on the
    // bus like a memory cycle; the +2A/+3 gate array holds only real memory requests.
    static HOT_INLINE void IdleCycles(uint32_t address, int32_t count) {
        if (Held && AddressContended(address) && !contentionMemoryCyclesOnly) {
            for (int32_t i = 0; i < count; ++i) {
                HoldForULA();
                ++frameClock.tstateCounter;
            }
        } else {
            frameClock.tstateCounter += count;
        }
    }
    static HOT_INLINE uint8_t InputCycle(uint16_t port) {
        if constexpr (!Held) {
            ++frameClock.tstateCounter;
            const uint8_t value = PortIn(port);
            frameClock.tstateCounter += 3;
            return value;
        }
        const bool highContended = AddressContended(port);
        BeginPortCycle(port, highContended);
        const uint8_t value = WatchedPortIn(port);
        EndPortCycle(port, highContended);
        return value;
    }
    static HOT_INLINE void OutputCycle(uint16_t port, uint8_t value) {
        if constexpr (!Held) {
            ++frameClock.tstateCounter;
            PortOut(port, value);
            frameClock.tstateCounter += 3;
            return;
        }
        const bool highContended = AddressContended(port);
        BeginPortCycle(port, highContended);
        PortOut(port, value);
        EndPortCycle(port, highContended);
    }
};

using SimplifiedBus = SpectrumBus<false>;
using ExactBus = SpectrumBus<true>;
using ExactUnheldBus = SpectrumBus<true, false>;
