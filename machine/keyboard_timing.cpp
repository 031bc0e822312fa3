#include "machine/keyboard_timing.h"

#include "machine/keyboard.h"

#include <array>
#include <bit>
#include <cstddef>

namespace {
using Rows = std::array<uint8_t, 8>;

constexpr size_t capsRow = 0, symbolRow = 7;
constexpr uint8_t capsMask = 0x01, symbolMask = 0x02;

bool IsShift(size_t row, uint8_t mask) {
    return (row == capsRow && mask == capsMask) || (row == symbolRow && mask == symbolMask);
}

// Whether a key let go may go down again. The ROM reads the shifts afresh at every scan, so
// only the other keys wait.
bool MayPressAgain(size_t row, uint8_t mask, bool catchingUp) {
    return catchingUp || IsShift(row, mask) ||
           keyboard.framesShown[row][size_t(std::countr_zero(mask))] >= keyRepressFrames;
}

void Show(size_t row, uint8_t mask) {
    keyboard.rows[row] ^= mask;
    keyboard.framesShown[row][size_t(std::countr_zero(mask))] = 0;
}

// Calls visit(row, mask) for each key whose state in rows differs from keyboard.rows.
template <class Visit> void ForEachChange(const Rows& rows, Visit visit) {
    for (size_t row = 0; row < keyboard.rows.size(); ++row) {
        const uint8_t changes = keyboard.rows[row] ^ rows[row];
        for (uint8_t mask = 1; mask < 0x20; mask <<= 1)
            if (changes & mask) visit(row, mask);
    }
}

// Shows the front state once the machine has had a frame with the last one, and once every key
// it presses again may go down. One state a frame at most: a state passed over in the frame it
// came would lose what it held (Shift let go right after a capital came would take the
// capital's CAPS SHIFT away, and a key pressed after another would come with it as a chord).
void ShowQueuedStates() {
    if (keyboard.queuedStates == 0 || !keyboard.rowsSeen) return;
    const QueuedKeyState& front = keyboard.queue[keyboard.queueFront];
    const bool catchingUp = keyboard.frames - front.frame >= catchUpFrames;
    bool waits = false;
    ForEachChange(front.rows, [&](size_t row, uint8_t mask) {
        if (!(front.rows[row] & mask) && !MayPressAgain(row, mask, catchingUp)) waits = true;
    });
    if (waits) return;
    ForEachChange(front.rows, Show);
    keyboard.rowsSeen = false;
    keyboard.queueFront = (keyboard.queueFront + 1) % keyboard.queue.size();
    --keyboard.queuedStates;
}
} // namespace

void ShowKeyEvents() {
    const size_t last = (keyboard.queueFront + keyboard.queuedStates + keyboard.queue.size() - 1) %
                        keyboard.queue.size();
    const Rows& latest = keyboard.queuedStates > 0 ? keyboard.queue[last].rows : keyboard.rows;
    if (keyboard.eventRows != latest) {
        if (keyboard.queuedStates == keyboard.queue.size()) {
            keyboard.queue[last].rows = keyboard.eventRows;
        } else {
            keyboard.queue[(keyboard.queueFront + keyboard.queuedStates) % keyboard.queue.size()] =
                {keyboard.eventRows, keyboard.frames};
            ++keyboard.queuedStates;
        }
    }
    ShowQueuedStates();
}

void KeyboardFrameEnd() {
    ++keyboard.frames;
    keyboard.rowsSeen = true;
    for (auto& row : keyboard.framesShown)
        for (uint8_t& frames : row)
            if (frames < 255) ++frames;
    ShowKeyEvents();
}

void ResetKeyTiming() {
    keyboard.rows.fill(255);
    keyboard.queuedStates = 0;
    keyboard.rowsSeen = true;
    for (auto& row : keyboard.framesShown)
        row.fill(255);
}
