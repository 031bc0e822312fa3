// The rewind store on states the size of a 128K machine's, changed frame by frame as a game
// and a scroller change memory: the cost of a capture, of a step back, and the memory a minute
// of history takes.
#include "bench/bench.h"
#include "spectrum/state_ring.h"

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr size_t bankSize = 16384;
// Twelve banks of RAM and ROM and a few kilobytes of the rest of the machine.
constexpr size_t stateSize = 12 * bankSize + 4096;
constexpr size_t rewindBudget = size_t(64) << 20;
constexpr size_t framesPerMinute = 3000;

size_t ScreenAddress(int x, int line) {
    return 5 * bankSize +
           size_t(((line & 0xC0) << 5) | ((line & 7) << 8) | ((line & 0x38) << 2) | (x >> 3));
}

// A sprite bouncing over a busy screen, the stack and some variables churning, a music
// player's pointers, the registers and the AY; a third of the screen scrolls every second.
class GameLikeMemory {
  public:
    GameLikeMemory() : state(stateSize) {
        for (size_t i = 0; i < 8 * bankSize; ++i)
            state[i] = random() % 7 == 0 ? uint8_t(random()) : 0;
    }
    void NextFrame() {
        ++frame;
        DrawSprite(0);
        x += dx;
        y += dy;
        if (x < 1 || x > 230) dx = -dx;
        if (y < 1 || y > 170) dy = -dy;
        DrawSprite(0xAA);
        for (int i = 0; i < 20; ++i)
            state[2 * bankSize + 0x3F00 + random() % 200] = uint8_t(random());
        for (int i = 0; i < 30; ++i)
            state[2 * bankSize + random() % 4096] = uint8_t(random());
        state[1 * bankSize + 100] = uint8_t(frame);
        for (int i = 0; i < 40; ++i)
            state[12 * bankSize + i] = uint8_t(random());
        if (frame % 50 == 0) std::memmove(&state[5 * bankSize], &state[5 * bankSize + 1], 2048);
    }
    std::vector<uint8_t> state;

  private:
    void DrawSprite(uint8_t value) {
        for (int row = 0; row < 16; ++row)
            std::memset(&state[ScreenAddress(x, y + row)], value, 3);
    }
    std::mt19937 random{1};
    int frame = 0, x = 10, y = 50, dx = 1, dy = 1;
};

// The whole bitmap redrawn every frame from a landscape that moves on by a byte.
class ScrollingMemory {
  public:
    ScrollingMemory() : state(stateSize), landscape(4096) {
        std::mt19937 random(2);
        for (uint8_t& byte : landscape)
            byte = random() % 16 == 0 ? uint8_t(random()) : 0;
    }
    void NextFrame() {
        ++frame;
        for (size_t i = 0; i < 6144; ++i)
            state[5 * bankSize + i] = landscape[(i + frame) % landscape.size()];
    }
    std::vector<uint8_t> state;

  private:
    std::vector<uint8_t> landscape;
    size_t frame = 0;
};

template <class Memory> std::vector<BenchRow> Measure(const std::string& name) {
    Memory memory;
    StateRing ring(rewindBudget, framesPerMinute);
    double pushing = 0;
    for (size_t frame = 0; frame < framesPerMinute; ++frame) {
        memory.NextFrame();
        const auto start = std::chrono::steady_clock::now();
        ring.Push(memory.state);
        pushing +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double deltasMB = double(ring.DeltaBytes()) / (1 << 20);
    const double heldMB = double(ring.BytesHeld()) / (1 << 20);
    const auto start = std::chrono::steady_clock::now();
    size_t steps = 0;
    while (ring.StepBack())
        ++steps;
    const double stepping =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const std::string prefix = "rewind store 128K " + name;
    return {{prefix + ", capture", pushing / framesPerMinute, "us/frame",
             "delta, pack and keep; 5% of a frame is 1000"},
            {prefix + ", a minute", deltasMB, "MB/min", "the deltas as kept"},
            {prefix + ", a minute held", heldMB, "MB", "with the newest state; target <= 64"},
            {prefix + ", step back", stepping / double(steps ? steps : 1), "us/frame",
             "unpack and undo a delta"}};
}

std::vector<BenchRow> BenchRewindStore() {
    std::vector<BenchRow> rows = Measure<GameLikeMemory>("game");
    for (BenchRow& row : Measure<ScrollingMemory>("scroll"))
        rows.push_back(row);
    return rows;
}
} // namespace

MIRELT_BENCH(rewind_store, BenchRewindStore);
