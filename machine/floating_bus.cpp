#include "machine/floating_bus.h"

#include "machine/contention.h"
#include "machine/memory.h"

#include <cstddef>

namespace {
constexpr int32_t pictureLines = 192, fetchTstatesPerLine = 128;
// The first byte shows on the bus three T-states after the longest hold of the line's first
// group (6 on the ULAs, 7 on the gate array).
constexpr int32_t fetchAfterLongestHold = 3;

// Per group of eight T-states: bitmap, attribute, next bitmap, next attribute, four idle.
uint8_t ScreenByteAt(int32_t line, int32_t column, int32_t phase) {
    const int32_t cell = column * 2 + (phase >> 1);
    const uint8_t* screen = memory.banks[paging.screenBank];
    if (phase & 1) return screen[0x1800 + (line >> 3) * 32 + cell];
    return screen[(line & 0xC0) << 5 | (line & 7) << 8 | (line & 0x38) << 2 | cell];
}

int32_t FirstFetchTstate(const ContentionTiming& timing) {
    int32_t longest = 0;
    for (int32_t t = 1; t < 8; ++t)
        if (timing.pattern[std::size_t(t)] > timing.pattern[std::size_t(longest)]) longest = t;
    return timing.firstContendedTstate + longest + fetchAfterLongestHold;
}
} // namespace

uint8_t FloatingBusByte(int32_t frameTstate) {
    const ContentionTiming& timing = SelectedContentionTiming();
    const int32_t sinceFirst = frameTstate - FirstFetchTstate(timing);
    if (sinceFirst < 0) return 0xFF;
    const int32_t line = sinceFirst / timing.lineTstates, t = sinceFirst % timing.lineTstates;
    if (line >= pictureLines || t >= fetchTstatesPerLine || (t & 7) >= 4) return 0xFF;
    return ScreenByteAt(line, t >> 3, t & 7);
}

uint8_t Plus3FloatingBusByte(int32_t frameTstate) {
    const ContentionTiming& timing = SelectedContentionTiming();
    const int32_t sinceFirst = frameTstate - FirstFetchTstate(timing);
    // Before the frame's first fetch the bus still holds the last attribute of the one before.
    int32_t line = pictureLines - 1, t = fetchTstatesPerLine - 1;
    if (sinceFirst >= 0) {
        line = sinceFirst / timing.lineTstates;
        t = sinceFirst % timing.lineTstates;
        if (line >= pictureLines) {
            line = pictureLines - 1;
            t = fetchTstatesPerLine - 1;
        }
    }
    if (t >= fetchTstatesPerLine) t = fetchTstatesPerLine - 1;
    const int32_t phase = t & 7;
    return ScreenByteAt(line, t >> 3, phase < 4 ? phase : 3) | 1;
}
