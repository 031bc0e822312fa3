/*
 * Exercises a bounded history of machine states: pushing, stepping back, dropping the oldest by
 * count or byte budget, clearing, and reuse of its memory. States are built from a number alone,
 * so a helper can read the number out of what the ring gives back, rebuild that state and compare
 * the bytes. Stepping back discards the newest state, so a walk to the oldest leaves one state
 * behind, and counts must be taken before it.
 */
#include "spectrum/state_ring.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// A state that tells its number: a counter, a moving mark, and a stretch of noise that
// changes every frame and packs badly, so that states fill a budget soon.
Bytes NumberedState(uint32_t number, size_t size = 4096) {
    Bytes state(size, 0x11);
    for (int i = 0; i < 4; ++i)
        state[i] = uint8_t(number >> (8 * i));
    // The size must be above 8 for this modulo. A mark that falls in the noise stretch is
    // overwritten below (for 4096 bytes, numbers 2040 to 2439), but a rebuilt state loses it in
    // the same way.
    state[8 + number % (size - 8)] = 0xEE;
    uint32_t noise = number * 2654435761u + 1;
    for (size_t i = size / 2; i < size / 2 + std::min<size_t>(400, size / 4); ++i) {
        noise = noise * 1103515245u + 12345u;
        state[i] = uint8_t(noise >> 24);
    }
    return state;
}

uint32_t NumberOf(std::span<const uint8_t> state) {
    return uint32_t(state[0]) | uint32_t(state[1]) << 8 | uint32_t(state[2]) << 16 |
           uint32_t(state[3]) << 24;
}

// Steps back to the oldest state, checking each on the way against the one pushed; returns the
// numbers seen, newest first.
std::vector<uint32_t> StepBackToTheOldest(StateRing& ring, size_t size = 4096) {
    std::vector<uint32_t> seen{NumberOf(ring.Newest())};
    while (ring.StepBack()) {
        seen.push_back(NumberOf(ring.Newest()));
        const Bytes expected = NumberedState(seen.back(), size);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ring.Newest().begin()))
            << "state " << seen.back();
    }
    return seen;
}

std::vector<uint32_t> Countdown(uint32_t from, uint32_t to) {
    std::vector<uint32_t> numbers;
    // The test uses the value before the decrement, so the unsigned count can end right at zero:
    // from 2 to 0, n starts at 3 and gives 2, 1, 0.
    for (uint32_t n = from + 1; n-- > to;)
        numbers.push_back(n);
    return numbers;
}
} // namespace

TEST(StateRing, StepsBackThroughEveryStateToTheFirst) {
    StateRing ring(1 << 20, 100);
    EXPECT_EQ(ring.States(), 0u);
    for (uint32_t n = 0; n < 50; ++n)
        ring.Push(NumberedState(n));
    EXPECT_EQ(ring.States(), 50u);
    EXPECT_EQ(StepBackToTheOldest(ring), Countdown(49, 0));
    EXPECT_EQ(ring.States(), 1u);
    EXPECT_FALSE(ring.StepBack());
}

TEST(StateRing, TheOldestStatesGoFirstWhenTheCountIsFull) {
    // 100 states of 4096 bytes are 409,600 bytes even unpacked, under the budget, so the limit of
    // 30 alone decides: 70 to 99 stay.
    StateRing ring(1 << 20, 30);
    for (uint32_t n = 0; n < 100; ++n)
        ring.Push(NumberedState(n));
    EXPECT_EQ(ring.States(), 30u);
    EXPECT_EQ(StepBackToTheOldest(ring), Countdown(99, 70));
}

TEST(StateRing, TheBudgetHoldsAndTheOldestStatesGoFirstWhenItIsFull) {
    constexpr size_t budget = 1 << 20;
    StateRing ring(budget, 100000);
    size_t mostHeld = 0;
    for (uint32_t n = 0; n < 3000; ++n) {
        ring.Push(NumberedState(n));
        mostHeld = std::max(mostHeld, ring.BytesHeld());
    }
    EXPECT_LE(mostHeld, budget);
    // Unpacked, 256 states of 4096 bytes would fill the budget.
    EXPECT_GT(ring.States(), 1000u) << "the deltas fill the budget, not the first few states";
    EXPECT_LT(ring.States(), 3000u);
    const size_t kept = ring.States();
    EXPECT_EQ(StepBackToTheOldest(ring), Countdown(2999, uint32_t(3000 - kept)));
}

TEST(StateRing, AfterSteppingBackTheNewStatesFollowTheOneStoppedAt) {
    StateRing ring(1 << 20, 100000);
    for (uint32_t n = 0; n < 2000; ++n)
        ring.Push(NumberedState(n));
    // Back far enough to empty blocks, then a new timeline from there: numbers from 5000 on.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(ring.StepBack());
    EXPECT_EQ(NumberOf(ring.Newest()), 1699u);
    const size_t kept = ring.States();
    for (uint32_t n = 5000; n < 5100; ++n)
        ring.Push(NumberedState(n));
    std::vector<uint32_t> expected = Countdown(5099, 5000);
    const std::vector<uint32_t> before = Countdown(1699, 0);
    // The 100 pushes may have evicted old states, so the expected tail is what is held besides
    // them: with 1600 states held, 1500 old ones remain, 1699 down to 200.
    const size_t oldKept = std::min(kept, ring.States() - 100);
    expected.insert(expected.end(), before.begin(), before.begin() + oldKept);
    EXPECT_EQ(StepBackToTheOldest(ring), expected);
}

TEST(StateRing, RandomStatesOfAMachinesSizeComeBackExactly) {
    // Large, unlike each other and unlike any pattern: each delta nearly fills a block.
    constexpr size_t size = 150000;
    std::mt19937 random(3);
    std::vector<Bytes> pushed;
    StateRing ring(8 << 20, 1000);
    for (int n = 0; n < 40; ++n) {
        Bytes state(size);
        for (uint8_t& byte : state)
            byte = n % 2 ? uint8_t(random()) : uint8_t(n);
        ring.Push(state);
        pushed.push_back(std::move(state));
        EXPECT_LE(ring.BytesHeld(), size_t(8 << 20));
    }
    const size_t kept = ring.States();
    EXPECT_GE(kept, 20u);
    for (size_t i = 0; i < kept; ++i) {
        const Bytes& expected = pushed[pushed.size() - 1 - i];
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ring.Newest().begin())) << i;
        // The last kept state has nothing before it, so with 40 kept the step fails at i = 39.
        EXPECT_EQ(ring.StepBack(), i + 1 < kept);
    }
}

TEST(StateRing, ClearForgetsAndAStateOfAnotherSizeStartsAfresh) {
    StateRing ring(1 << 20, 100);
    for (uint32_t n = 0; n < 10; ++n)
        ring.Push(NumberedState(n));
    ring.Clear();
    EXPECT_EQ(ring.States(), 0u);
    ring.Push(NumberedState(20));
    ring.Push(NumberedState(21));
    EXPECT_EQ(StepBackToTheOldest(ring), (std::vector<uint32_t>{21, 20}));

    // Only state 20 is left after the walk; a count of 1 rather than 2 shows that the 512-byte
    // state displaced it.
    ring.Push(NumberedState(30, 512));
    EXPECT_EQ(ring.States(), 1u);
    EXPECT_EQ(ring.Newest().size(), 512u);
}

TEST(StateRing, AFullRingTakesNoMoreMemory) {
    StateRing ring(1 << 20, 100000);
    for (uint32_t n = 0; n < 3000; ++n)
        ring.Push(NumberedState(n));
    const size_t held = ring.BytesHeld();
    for (uint32_t n = 3000; n < 6000; ++n) {
        ring.Push(NumberedState(n));
        // 5999 is a multiple of 7, so the loop ends on a step back, and the equality below also
        // demands that stepping back gives up no memory.
        if (n % 7 == 0) ring.StepBack();
    }
    EXPECT_EQ(ring.BytesHeld(), held);
}
