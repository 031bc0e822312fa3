/*
 * Checks the encoding of one machine state as its difference from another. A delta is a series of
 * runs, each a count of unchanged bytes, a count of changed ones and the data for those. Encoding
 * also brings the older copy up to the newer state, and applying the same delta switches between
 * the two in either direction. Sizes are held to set limits, and malformed deltas must be refused.
 */
#include "spectrum/state_delta.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// Encodes newer against a copy of older and checks the round trip both ways; returns the
// delta's length.
size_t RoundTrip(const Bytes& older, const Bytes& newer) {
    Bytes kept = older;
    // The buffer has to hold the worst case before encoding; it is then cut to the length
    // returned, so that ApplyDelta reads no leftover bytes.
    Bytes delta(LargestDeltaSize(newer.size()));
    const size_t size = EncodeDelta(newer, kept, delta);
    EXPECT_LE(size, delta.size());
    delta.resize(size);
    EXPECT_EQ(kept, newer) << "the older copy follows the newer state";
    EXPECT_TRUE(ApplyDelta(delta, kept));
    EXPECT_EQ(kept, older) << "the delta leads back";
    EXPECT_TRUE(ApplyDelta(delta, kept));
    EXPECT_EQ(kept, newer) << "and forward again";
    return size;
}
} // namespace

// Counts take one byte up to 127, so a change at 0 costs 0, 1 and its data: three bytes. At 4095
// the skip needs two, making four. Changes at 100 and 105 joined in one run cost 100, 6 and six
// bytes: eight.
TEST(StateDelta, ChangesAnywhereRoundTripAndCostWhatTheyChange) {
    struct Case {
        const char* what;
        size_t size;
        std::vector<size_t> changed;
        size_t longest;
    };
    const Case cases[] = {
        {"nothing", 4096, {}, 0},
        {"the first byte", 4096, {0}, 3},
        {"the last byte", 4096, {4095}, 4},
        {"the last byte of an odd size", 13, {12}, 3},
        {"a byte in a tiny state", 3, {1}, 3},
        {"two bytes a short gap apart, one run", 4096, {100, 105}, 8},
        {"two bytes far apart, two runs", 131072, {10, 90000}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes older(c.size, 0x5A), newer = older;
        for (size_t at : c.changed)
            newer[at] ^= 0xFF;
        EXPECT_LE(RoundTrip(older, newer), c.longest);
    }
}

TEST(StateDelta, WorstPatternsStayWithinTheLargestSize) {
    // The fixed seed gives the same patterns on every run.
    std::mt19937 random(7);
    const size_t sizes[] = {1, 8, 9, 17, 1000, 65537};
    for (size_t size : sizes) {
        Bytes older(size), noise(size), sparse(size), combed(size);
        for (size_t i = 0; i < size; ++i) {
            older[i] = uint8_t(random());
            noise[i] = uint8_t(random());
            sparse[i] = random() % 5 == 0 ? uint8_t(~older[i]) : older[i];
            // One changed byte after every eight unchanged ones: the most runs there can be.
            combed[i] = i % 9 == 0 ? uint8_t(~older[i]) : older[i];
        }
        for (const Bytes* newer : {&noise, &sparse, &combed}) {
            SCOPED_TRACE(size);
            EXPECT_LE(RoundTrip(older, *newer), LargestDeltaSize(size));
        }
    }
}

// The state has 64 bytes: skipping 65 overruns it, as does 60 plus 5. A set top bit means that the
// count continues, so 0x80 alone is incomplete, and twelve bytes of seven bits exceed 64 bits.
// Only the refusal is checked, not what the shared state holds afterwards.
TEST(StateDelta, ADeltaThatDoesNotFitIsRefused) {
    Bytes state(64, 0);
    struct Case {
        const char* what;
        Bytes delta;
    };
    const Case cases[] = {
        {"unchanged bytes past the end", {65, 1, 0xFF}},
        {"changed bytes past the end", {60, 5, 1, 2, 3, 4, 5}},
        {"changed bytes cut short", {0, 4, 1, 2}},
        {"a count cut short", {0x80}},
        {"a count without its end",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ApplyDelta(c.delta, state));
    }
}
