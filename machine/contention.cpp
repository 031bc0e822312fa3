/*
 * Spreads a model's timing over tables indexed by frame T-state and by bank, and keeps a copy of
 * it. The tables start without delays, so SelectContention must run before lookups give any.
 */
#include "machine/contention.h"

#include <cstddef>

std::array<uint8_t, ulaContentionLength> ulaContentionDelay{};
std::array<bool, 12> bankContended{};
bool contentionMemoryCyclesOnly = false;

namespace {
constexpr int32_t pictureLines = 192, contendedTstatesPerLine = 128;

// The 48K's, until a model is selected.
ContentionTiming selectedTiming = {14335,
                                   224,
                                   {6, 5, 4, 3, 2, 1, 0, 0},
                                   {false, false, false, false, false, true, false, false},
                                   false};
} // namespace

const ContentionTiming& SelectedContentionTiming() {
    return selectedTiming;
}

void SelectContention(const ContentionTiming& timing) {
    selectedTiming = timing;
    // Another model's picture lines may start elsewhere, so old delays are cleared first.
    ulaContentionDelay.fill(0);
    for (int32_t line = 0; line < pictureLines; ++line) {
        const int32_t lineStart = timing.firstContendedTstate + line * timing.lineTstates;
        for (int32_t t = 0; t < contendedTstatesPerLine; ++t)
            ulaContentionDelay[std::size_t(lineStart + t)] = timing.pattern[std::size_t(t % 8)];
    }
    bankContended.fill(false);
    for (std::size_t bank = 0; bank < timing.contendedRAM.size(); ++bank)
        bankContended[bank] = timing.contendedRAM[bank];
    contentionMemoryCyclesOnly = timing.memoryCyclesOnly;
}
