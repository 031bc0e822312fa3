#include "machine/unpaced_keys.h"

#include "machine/keyboard.h"

#include <array>
#include <cstddef>

namespace {
// Unpaced frames each of the 40 keys has been held for, by half-row and bit.
std::array<std::array<uint8_t, 5>, 8> unpacedFramesHeld{};
} // namespace

void LimitUnpacedKeyPresses(bool unpaced) {
    for (size_t row = 0; row < keyEventRows.size(); ++row)
        for (size_t bit = 0; bit < 5; ++bit) {
            uint8_t& held = unpacedFramesHeld[row][bit];
            const uint8_t mask = uint8_t(1 << bit);
            if (!unpaced || (keyEventRows[row] & mask) != 0) {
                held = 0;
            } else if (++held >= unpacedPressFrames) {
                keyEventRows[row] |= mask; // as if let go; the next key-down presses it again
                held = 0;
            }
        }
}
