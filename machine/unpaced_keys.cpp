/*
 * Counts for how many unpaced frames in a row each key has been down, and releases it at the
 * limit.
 */
#include "machine/unpaced_keys.h"

#include "machine/keyboard.h"

#include <array>
#include <cstddef>

void LimitUnpacedKeyPresses(bool unpaced) {
    for (size_t row = 0; row < keyboard.eventRows.size(); ++row)
        for (size_t bit = 0; bit < 5; ++bit) {
            uint8_t& held = keyboard.unpacedFramesHeld[row][bit];
            const uint8_t mask = uint8_t(1 << bit);
            if (!unpaced || (keyboard.eventRows[row] & mask) != 0) {
                // A set bit means the key is up; paced frames also restart the count.
                held = 0;
            } else if (++held >= unpacedPressFrames) {
                keyboard.eventRows[row] |= mask; // as if let go; the next key-down presses it again
                held = 0;
            }
        }
}
