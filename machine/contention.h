#pragma once
// What the ULA's share of the bus costs the processor in exact-hardware mode, kept as data that
// the processor's bus cycles look up; filled for the selected model.
#include <array>
#include <cstdint>

// Longer than any frame plus the longest instruction and interrupt that can start in it.
inline constexpr int32_t ulaContentionLength = 72000;
// T-states a contended bus cycle is held when it would start at frame T-state t (0 is the
// T-state at which the frame interrupt is raised, that is frameClock.tstateCounter +
// frameClock.tstatesPerFrame).
extern std::array<uint8_t, ulaContentionLength> ulaContentionDelay;
// Per bank of memory.banks: whether the ULA shares the bank's bus cycles.
extern std::array<bool, 12> bankContended;
// The +2A/+3 way: only memory-request cycles are held (not the internal cycles that leave an
// address on the bus), and port cycles are not held the ULA way.
extern bool contentionMemoryCyclesOnly;

// How a model's ULA (or gate array) shares the bus: over the 128 T-states of each of the 192
// picture lines from firstContendedTstate on, a cycle is held by pattern[t % 8].
struct ContentionTiming {
    int32_t firstContendedTstate;
    int32_t lineTstates;
    std::array<uint8_t, 8> pattern;
    std::array<bool, 8> contendedRAM; // RAM banks 0..7; the ROMs never are
    bool memoryCyclesOnly;

    bool operator==(const ContentionTiming&) const = default;
};
// The timing the tables were last filled from (the 48K's at first).
const ContentionTiming& SelectedContentionTiming();

// Fills the tables for a model's timing (spectrum/models.h).
void SelectContention(const ContentionTiming& timing);
