#include "machine/keyboard_timing.h"

#include "machine/keyboard.h"
#include "machine/ports.h"

#include <array>
#include <bit>
#include <cstddef>

namespace {
using Rows = std::array<uint8_t, 8>;

constexpr size_t capsRow = 0, symbolRow = 7;
constexpr uint8_t capsMask = 0x01, symbolMask = 0x02;

struct QueuedState {
    Rows rows;
    uint32_t frame; // keyboardFrames when it was queued
};

// Enough for a burst of fast typing; beyond it the newest state replaces the last one waiting.
std::array<QueuedState, 64> queue;
size_t queueFront = 0, queuedStates = 0;
uint32_t keyboardFrames = 0;

// The frame ends each key has been shown in its present state, by half-row and bit; 255 for
// that many or more.
std::array<std::array<uint8_t, 5>, 8> framesShown;
// Whether the machine has had a frame with keyRows as they are.
bool keyRowsSeen = true;

bool IsShift(size_t row, uint8_t mask) {
    return (row == capsRow && mask == capsMask) || (row == symbolRow && mask == symbolMask);
}

// Whether a key let go may go down again. The ROM reads the shifts afresh at every scan, so
// only the other keys wait.
bool MayPressAgain(size_t row, uint8_t mask, bool catchingUp) {
    return catchingUp || IsShift(row, mask) ||
           framesShown[row][size_t(std::countr_zero(mask))] >= keyRepressFrames;
}

void Show(size_t row, uint8_t mask) {
    keyRows[row] ^= mask;
    framesShown[row][size_t(std::countr_zero(mask))] = 0;
}

// Calls visit(row, mask) for each key whose state in rows differs from keyRows.
template <class Visit> void ForEachChange(const Rows& rows, Visit visit) {
    for (size_t row = 0; row < keyRows.size(); ++row) {
        const uint8_t changes = keyRows[row] ^ rows[row];
        for (uint8_t mask = 1; mask < 0x20; mask <<= 1)
            if (changes & mask) visit(row, mask);
    }
}

// Shows the front state once the machine has had a frame with the last one, and once every key
// it presses again may go down. One state a frame at most: a state passed over in the frame it
// came would lose what it held (Shift let go right after a capital came would take the
// capital's CAPS SHIFT away, and a key pressed after another would come with it as a chord).
void ShowQueuedStates() {
    if (queuedStates == 0 || !keyRowsSeen) return;
    const QueuedState& front = queue[queueFront];
    const bool catchingUp = keyboardFrames - front.frame >= catchUpFrames;
    bool waits = false;
    ForEachChange(front.rows, [&](size_t row, uint8_t mask) {
        if (!(front.rows[row] & mask) && !MayPressAgain(row, mask, catchingUp)) waits = true;
    });
    if (waits) return;
    ForEachChange(front.rows, Show);
    keyRowsSeen = false;
    queueFront = (queueFront + 1) % queue.size();
    --queuedStates;
}
} // namespace

void ShowKeyEvents() {
    const size_t last = (queueFront + queuedStates + queue.size() - 1) % queue.size();
    const Rows& latest = queuedStates > 0 ? queue[last].rows : keyRows;
    if (keyEventRows != latest) {
        if (queuedStates == queue.size()) {
            queue[last].rows = keyEventRows;
        } else {
            queue[(queueFront + queuedStates) % queue.size()] = {keyEventRows, keyboardFrames};
            ++queuedStates;
        }
    }
    ShowQueuedStates();
}

void KeyboardFrameEnd() {
    ++keyboardFrames;
    keyRowsSeen = true;
    for (auto& row : framesShown)
        for (uint8_t& frames : row)
            if (frames < 255) ++frames;
    ShowKeyEvents();
}

void ResetKeyTiming() {
    keyRows.fill(255);
    queuedStates = 0;
    keyRowsSeen = true;
    for (auto& row : framesShown)
        row.fill(255);
}
