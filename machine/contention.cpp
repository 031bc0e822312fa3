#include "machine/contention.h"

#include <cstddef>

std::array<uint8_t, ulaContentionLength> ulaContentionDelay{};
std::array<bool, 12> bankContended{};
bool contentionMemoryCyclesOnly = false;

namespace {
constexpr int32_t pictureLines = 192, contendedTstatesPerLine = 128;

// 48K: bank 5 at 0x4000. 128/+2: the odd banks. +2A/+3: banks 4..7, the gate array's pattern.
constexpr std::array<ContentionTiming, 5> timings = {{
    {14335,
     224,
     {6, 5, 4, 3, 2, 1, 0, 0},
     {false, false, false, false, false, true, false, false},
     false},
    {14361,
     228,
     {6, 5, 4, 3, 2, 1, 0, 0},
     {false, true, false, true, false, true, false, true},
     false},
    {14361,
     228,
     {6, 5, 4, 3, 2, 1, 0, 0},
     {false, true, false, true, false, true, false, true},
     false},
    {14365,
     228,
     {1, 0, 7, 6, 5, 4, 3, 2},
     {false, false, false, false, true, true, true, true},
     true},
    {14365,
     228,
     {1, 0, 7, 6, 5, 4, 3, 2},
     {false, false, false, false, true, true, true, true},
     true},
}};
std::size_t selectedTiming = 0;
} // namespace

const ContentionTiming& SelectedContentionTiming() {
    return timings[selectedTiming];
}

void SelectContention(int32_t model) {
    if (model < 0 || model >= int32_t(timings.size())) return;
    selectedTiming = std::size_t(model);
    const ContentionTiming& timing = timings[selectedTiming];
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
