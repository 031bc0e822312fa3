#pragma once
// What every device asks of the machine it is in: the model, how it pages, and the timing
// mode. The facts of each model are in one table (spectrum/models.h).
#include <cstdint>

// The stored EmulatedModel setting keeps these numbers.
enum class Model : int32_t { Spectrum48K = 0, Spectrum128 = 1, Plus2 = 2, Plus2A = 3, Plus3 = 4 };
inline constexpr int32_t modelCount = 5;

// None: the 48K. Port7FFD: the 128 and +2. Plus3: the +2A/+3 gate array, which adds ROMs 2 and
// 3 and, in exact-hardware mode, port 0x1FFD.
enum class PagingKind : uint8_t { None, Port7FFD, Plus3 };

struct Hardware {
    Model model = Model::Spectrum48K;
    PagingKind pagingKind = PagingKind::None;
    // The machine as the silicon behaves (contention, exact interrupt and flags); read at every
    // frame start, so a change takes effect at the next frame. Off: the simplified machine.
    bool exact = false;
    // From a reset until a key is pressed or a program is loaded: the machine holds nothing
    // that another reset would lose (a tape opened then loads itself, whatever the auto-load
    // setting).
    bool asReset = false;

    bool operator==(const Hardware&) const = default;
};
extern Hardware hardware;

// The +2A and +3: the gate array, ROMs 2 and 3, port 0x1FFD.
inline bool Plus3Model() {
    return hardware.pagingKind == PagingKind::Plus3;
}
