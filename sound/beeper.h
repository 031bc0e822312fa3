#pragma once
// The speaker's level as the ULA port sets it.
#include <cstdint>
#include <limits>

struct Beeper {
    int32_t level = 0; // 0 or 31; in exact-hardware mode EAR and MIC mixed
    // The level before the last change and the machine T-state of that change, kept in
    // exact-hardware mode so that a sample due before it takes the old level.
    int32_t levelBefore = 0;
    int64_t changeTstate = std::numeric_limits<int64_t>::min();

    bool operator==(const Beeper&) const = default;
};
extern Beeper beeper;
