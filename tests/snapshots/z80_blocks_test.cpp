/*
 * Exercises the run-length coding of Z80 snapshot memory in both directions. ExpandItems turns
 * items into bytes and reports how much it read and wrote, while CompressBank reads a bank of the
 * global memory and returns its items. The tests pin down each direction with short hand-made
 * cases, then the last one feeds the compressor's output to the expander. Tests of CompressBank
 * must fill their bank first, since it works on whatever the bank holds.
 */
#include "machine/memory.h"
#include "snapshots/z80_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using Bytes = std::vector<uint8_t>;

TEST(ExpandItemsTest, ItemTable) {
    struct Case {
        Bytes items;
        Bytes expected;
    };
    // A run is 0xED, 0xED, count, value; other bytes stand for themselves. In the sixth case 0xED,
    // 0x01 is copied as it is because the mark is not doubled, then the run adds two 0x09 bytes.
    const Case cases[] = {
        {{0xED, 0xED, 0x05, 0x00}, {0, 0, 0, 0, 0}},
        {{0xED, 0x00}, {0xED, 0x00}},
        {{0xED, 0xED, 0x00, 0x41}, {}},
        {{0x41, 0xED}, {0x41, 0xED}}, // a mark as the last byte is itself
        {{0xED, 0xED, 0x02, 0xED, 0x07}, {0xED, 0xED, 0x07}},
        {{0xED, 0x01, 0xED, 0xED, 0x02, 0x09}, {0xED, 0x01, 0x09, 0x09}},
        {{0x01, 0xED, 0xED, 0x05}, {0x01}}, // a run cut short is dropped
    };
    for (const Case& c : cases) {
        Bytes out(16, 0xAA);
        ItemExpansion result = ExpandItems(c.items, c.items.size(), out);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(result.written)), c.expected);
    }
}

TEST(ExpandItemsTest, StopsAtTheEndOfItsOutput) {
    Bytes memory(8, 0xAA);
    Bytes items = {0x01, 0xED, 0xED, 0x09, 0x41, 0x02};
    // The output has room for 4 bytes: 0x01 and three of the nine 0x41 bytes. The other half of
    // memory must keep its 0xAA, which shows that a run is clipped to the span.
    ItemExpansion result = ExpandItems(items, items.size(), std::span(memory).first(4));
    EXPECT_EQ(result.written, 4u);
    EXPECT_EQ(result.consumed, 6u); // the items past a full output are read, not written
    EXPECT_EQ(memory, (Bytes{0x01, 0x41, 0x41, 0x41, 0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST(ExpandItemsTest, ItemsStartOnlyBeforeTheItemEnd) {
    Bytes items = {0x11, 0x22, 0x00, 0xED, 0xED, 0x00};
    Bytes out(8, 0xAA);
    // The item end is 2, which leaves the closing 0x00, 0xED, 0xED, 0x00 outside. Without that
    // limit its first zero would be written as data.
    ItemExpansion result = ExpandItems(items, items.size() - 4, out);
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.consumed, 2u);
}

namespace {
Bytes Compressed(const Bytes& start, uint8_t fill) {
    std::memset(memory.banks[3], fill, 16384);
    std::memcpy(memory.banks[3], start.data(), start.size());
    return CompressBank(3);
}
} // namespace

TEST(CompressBankTest, ZeroBankIsSixtyFiveRuns) {
    Bytes out = Compressed({}, 0x00);
    // 16384 is 64 * 255 + 64, so there are 64 full runs and one of 64 (0x40), at four bytes each:
    // 65 * 4 = 260.
    ASSERT_EQ(out.size(), 260u);
    for (size_t i = 0; i < 64 * 4; i += 4)
        EXPECT_EQ(Bytes(&out[i], &out[i + 4]), (Bytes{0xED, 0xED, 0xFF, 0}));
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0xED, 0xED, 0x40, 0x00}));
}

TEST(CompressBankTest, ItemsChosenByRunLength) {
    // Five equal bytes make a run and four do not, but two 0xED bytes already do, since written
    // plainly they would read as the start of a run. The byte after a lone 0xED is copied as it
    // is, so of six zeros there only five go into the run.
    struct Case {
        Bytes start, expectedStart;
    };
    // The rest of the bank is 0x77, which follows as runs of its own.
    const Case cases[] = {
        {{0x01, 0x02, 0x03}, {0x01, 0x02, 0x03, 0xED, 0xED, 0xFF, 0x77}},
        {{0x41, 0x41, 0x41, 0x41, 0x01}, {0x41, 0x41, 0x41, 0x41, 0x01, 0xED}},
        {{0x41, 0x41, 0x41, 0x41, 0x41, 0x01}, {0xED, 0xED, 0x05, 0x41, 0x01, 0xED}},
        {{0xED, 0xED, 0x01}, {0xED, 0xED, 0x02, 0xED, 0x01, 0xED}},
        {{0xED, 0, 0, 0, 0, 0, 0, 0x01}, {0xED, 0x00, 0xED, 0xED, 0x05, 0x00, 0x01, 0xED}},
        {{0xED, 0x77, 0x77}, {0xED, 0x77, 0xED, 0xED, 0xFF, 0x77}}, // no run after a lone mark
    };
    for (const Case& c : cases) {
        Bytes out = Compressed(c.start, 0x77);
        ASSERT_GE(out.size(), c.expectedStart.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(c.expectedStart.size())), c.expectedStart);
    }
}

TEST(CompressBankTest, LongRunsAreCutAt255AndTheLastByteStandsAlone) {
    std::memset(memory.banks[4], 0x11, 16384);
    std::memset(memory.banks[4] + 100, 0xED, 256);
    memory.banks[4][16383] = 0xED;
    Bytes out = CompressBank(4);
    // 100 bytes of 0x11 give a run of 0x64. The 256 marks give a run of 255 and one left over,
    // which takes the next 0x11 with it as a plain byte.
    Bytes expectedRuns = {0xED, 0xED, 0x64, 0x11, 0xED, 0xED, 0xFF, 0xED, 0xED, 0x11};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), expectedRuns);
    EXPECT_EQ(out.back(), 0xED);
    EXPECT_NE(out[out.size() - 2], 0xED);
}

TEST(CompressBankTest, ExpandsBackToTheBank) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 20; ++trial) {
        for (uint8_t& b : memory.banks[6]) {
            uint32_t pick = random() % 8;
            b = pick < 3 ? 0xED : pick < 5 ? 0x00 : uint8_t(random());
        }
        // The start is at most 15999 and the length at most 383, so a run ends inside the
        // 16384-byte bank.
        for (int runs = 0; runs < 10; ++runs)
            std::memset(memory.banks[6] + random() % 16000, random() % 2 ? 0xED : 0x42,
                        random() % 384);
        Bytes out = CompressBank(6);
        Bytes back(16384);
        ItemExpansion result = ExpandItems(out, out.size(), back);
        // The compressor must emit nothing beyond what fills the bank, a surplus that the
        // comparison of bytes would not show.
        EXPECT_EQ(result.consumed, out.size());
        ASSERT_EQ(std::memcmp(back.data(), memory.banks[6], 16384), 0) << trial;
    }
}
