#pragma once
// What every device asks of the machine it is in: the model and the timing mode.
#include <cstdint>

struct Hardware {
    int32_t model = 0; // 0 48K, 1 128, 2 +2, 3 +2A, 4 +3
    // The machine as the silicon behaves (contention, exact interrupt and flags); read at every
    // frame start, so a change takes effect at the next frame. Off: the simplified machine.
    bool exact = false;

    bool operator==(const Hardware&) const = default;
};
extern Hardware hardware;
