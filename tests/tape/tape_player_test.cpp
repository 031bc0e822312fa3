#include "tape_builder.h"

#include "tape/tape_player.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

namespace {

struct Played {
    std::vector<TapeStep> steps;
    TapeEvent end;
};

// Every step until the player stops or ends (bounded, so that a hang fails the test).
Played Play(const std::vector<TapeBlock>& blocks, bool stopsIn48K = false, int32_t from = 0) {
    TapePlayer player;
    player.stopsIn48K = stopsIn48K;
    StartTapePlayer(player, blocks, from);
    Played played;
    TapeStep step;
    for (int i = 0; i < 10'000'000; ++i) {
        played.end = NextTapeStep(player, step);
        if (played.end != TapeEvent::Step) return played;
        played.steps.push_back(step);
    }
    ADD_FAILURE() << "the player never ended";
    return played;
}

std::vector<TapeBlock> Tzx(std::initializer_list<Bytes> blocks) {
    std::vector<TapeBlock> read;
    std::string reason;
    Bytes image = TzxHeader();
    for (const Bytes& b : blocks)
        image.insert(image.end(), b.begin(), b.end());
    EXPECT_TRUE(ReadTapeImage(image, true, read, reason)) << reason;
    return read;
}

// The lengths of the steps, and the level each leaves.
std::vector<uint32_t> Lengths(const Played& p) {
    std::vector<uint32_t> out;
    for (const TapeStep& s : p.steps)
        out.push_back(s.tstates);
    return out;
}

TEST(TapePlayer, StandardBlockIsPilotSyncBitsAndPause) {
    const Played p = Play(Tzx({TzxStandard({0x80, 0x01}, 2)}));
    ASSERT_EQ(p.steps.size(), 3223u + 2 + 32 + 2);
    for (size_t i = 0; i < 3223; ++i)
        ASSERT_EQ(p.steps[i].tstates, romPilotPulse);
    EXPECT_EQ(p.steps[3223].tstates, romSync1Pulse);
    EXPECT_EQ(p.steps[3224].tstates, romSync2Pulse);
    EXPECT_EQ(p.steps[3225].tstates, romOnePulse); // 0x80: a one, seven zeros
    EXPECT_EQ(p.steps[3226].tstates, romOnePulse);
    EXPECT_EQ(p.steps[3227].tstates, romZeroPulse);
    EXPECT_EQ(p.steps[3225 + 30].tstates, romOnePulse); // 0x01 ends in a one
    // Every pulse flips the level; 3223 + 2 + 32 flips leave it high, so the pause drops it
    // after a millisecond and holds the rest.
    for (size_t i = 1; i < 3257; ++i)
        ASSERT_NE(p.steps[i].level, p.steps[i - 1].level);
    EXPECT_TRUE(p.steps[3256].level);
    EXPECT_EQ(p.steps[3257].tstates, tapeTstatesPerMs);
    EXPECT_FALSE(p.steps[3257].level);
    EXPECT_EQ(p.steps[3258].tstates, tapeTstatesPerMs);
    EXPECT_EQ(p.end, TapeEvent::End);
}

TEST(TapePlayer, SignalBlocksGiveTheirPulses) {
    // Pure data 0xC0 with 3 bits used: one, one, zero. Direct recording 1,1,0,0,0,1 at 10 T.
    // Generalized: pilot symbol (edge, 50, 60) twice; data symbols 0 = (edge, 5), 1 = (high, 7).
    const Bytes generalized = {0x00, 50, 0, 60, 0, 0x00, 0x02, 0x00, 0x00, 5, 0, 0x03, 7, 0, 0x40};
    const Played p =
        Play(Tzx({TzxTone(100, 2), TzxPulses({11, 12}), TzxPureData({0xC0}, 20, 40, 3, 0),
                  TzxDirect({0xC4}, 10, 6, 0), TzxGeneralized(0, 1, 2, 1, 2, 1, 2, generalized)}));
    const std::vector<uint32_t> expected = {100, 100, 11, 12, 40, 40, 40, 40, 20, 20, 0, 20,
                                            30,  10,  0,  50, 60, 0,  50, 60, 0,  5,  0, 7};
    EXPECT_EQ(Lengths(p), expected);
    std::vector<bool> levels;
    for (const TapeStep& s : p.steps)
        levels.push_back(s.level);
    // Pulses flip from low; the recording sets its own levels; a generalized symbol's edge
    // flips, its pulses flip between them; the "high" symbol forces the level up.
    const std::vector<bool> expectedLevels = {true, false, true, false, true,  false, true,  false,
                                              true, false, true, false, true,  true,  false, true,
                                              true, false, true, true,  false, false, true,  true};
    EXPECT_EQ(levels, expectedLevels);
}

TEST(TapePlayer, FlowBlocksAreFollowed) {
    // Loop twice over a tone; call two tones as subroutines; a jump past a tone never played.
    const Played p = Play(Tzx({TzxLoop(2), TzxTone(1, 1), Bytes{0x25},       // 0-2
                               TzxCall({2, 4}), TzxRelative(0x23, 7),        // 3-4
                               TzxTone(2, 1), Bytes{0x27},                   // 5-6
                               TzxTone(3, 1), TzxTone(4, 1), Bytes{0x27},    // 7-9
                               TzxTone(9, 1), TzxLevel(1), TzxTone(5, 1)})); // 10-12
    EXPECT_EQ(Lengths(p), (std::vector<uint32_t>{1, 1, 2, 3, 4, 0, 5}));
    EXPECT_TRUE(p.steps[5].level); // the level block sets it; the tone then flips it
    EXPECT_FALSE(p.steps[6].level);
}

TEST(TapePlayer, StopBlocksStopTheTape) {
    const std::vector<TapeBlock> blocks =
        Tzx({TzxTone(1, 1), TzxPause(0), TzxTone(2, 1), Bytes{0x2A, 0, 0, 0, 0}, TzxTone(3, 1)});
    Played p = Play(blocks, true);
    EXPECT_EQ(p.end, TapeEvent::Stop);
    EXPECT_EQ(Lengths(p), (std::vector<uint32_t>{1}));
    p = Play(blocks, true, 2);
    EXPECT_EQ(p.end, TapeEvent::Stop);
    EXPECT_EQ(Lengths(p), (std::vector<uint32_t>{2}));
    p = Play(blocks, false, 2); // the 0x2A block is passed by in 128K mode
    EXPECT_EQ(Lengths(p), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(p.end, TapeEvent::End);
    // A select block stops the tape for the user's choice; played on, the tape goes in order.
    const Bytes select = {0x28, 4, 0, 1, 2, 0, 0};
    p = Play(Tzx({TzxTone(1, 1), select, TzxTone(2, 1), TzxTone(3, 1)}));
    EXPECT_EQ(p.end, TapeEvent::Stop);
    EXPECT_EQ(Lengths(p), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Lengths(Play(Tzx({TzxTone(1, 1), select, TzxTone(2, 1), TzxTone(3, 1)}), false, 2)),
              (std::vector<uint32_t>{2, 3}));
}

// Every move that passes no time counts, whatever its kind: jumps, blocks passed, steps of no
// length. A tape that only goes round gives up at once, each call, within a bounded number of
// moves.
TEST(TapePlayer, TapesThatOnlyGoRoundGiveUp) {
    Bytes texts, levels;
    for (int i = 0; i < 20000; ++i) {
        Append(texts, TzxText(0x30, "x"));
        Append(levels, TzxLevel(uint8_t(i & 1)));
    }
    // Seeking for a loader stops at a level block, which plays.
    const struct {
        const char* what;
        std::vector<TapeBlock> blocks;
        int32_t sought;
    } cases[] = {
        {"two jumps", Tzx({TzxRelative(0x23, 1), TzxRelative(0x23, -1)}), tapeGoesRound},
        {"a call of a jump back", Tzx({TzxCall({1}), TzxRelative(0x23, -1)}), tapeGoesRound},
        {"a loop of nothing jumped back to",
         Tzx({TzxLoop(65535), Bytes{0x22}, Bytes{0x25}, TzxRelative(0x23, -3)}), tapeGoesRound},
        {"a loop over many texts", Tzx({TzxLoop(65535), texts, Bytes{0x25}}), tapeGoesRound},
        {"a level, a group and a jump back",
         Tzx({TzxLevel(1), TzxText(0x21, "g"), TzxRelative(0x23, -2)}), 0},
        {"a loop over many levels", Tzx({TzxLoop(65535), levels, Bytes{0x25}}), 1},
    };
    for (const auto& c : cases) {
        TapePlayer player;
        StartTapePlayer(player, c.blocks, 0);
        TapeStep step{};
        TapeEvent event = TapeEvent::Step;
        for (uint32_t steps = 0; steps <= tapeLargestIdleMoves; ++steps) {
            event = NextTapeStep(player, step);
            if (event != TapeEvent::Step) break;
            ASSERT_EQ(step.tstates, 0u) << c.what;
        }
        EXPECT_EQ(event, TapeEvent::GoesRound) << c.what;
        EXPECT_EQ(NextTapeStep(player, step), TapeEvent::GoesRound) << c.what << ": again at once";
        TapePlayer seeking;
        StartTapePlayer(seeking, c.blocks, 0);
        EXPECT_EQ(SeekSignalBlock(seeking), c.sought) << c.what;
    }

    // Passing every block of the largest tape once is not going round.
    Bytes largest;
    for (size_t i = 0; i + 1 < tapeLargestBlockCount; ++i)
        Append(largest, i % 2 ? TzxLevel(0) : TzxText(0x30, "x"));
    const Played p = Play(Tzx({largest, TzxTone(7, 1)}));
    EXPECT_EQ(p.end, TapeEvent::End);
    EXPECT_EQ(p.steps.back().tstates, 7u);

    // Time passing between moves: a tone looped 100000 times over plays every time.
    EXPECT_EQ(Play(Tzx({TzxLoop(50000), TzxTone(1, 1), Bytes{0x25}, TzxLoop(50000), TzxTone(1, 1),
                        Bytes{0x25}}))
                  .steps.size(),
              100000u);
    // An empty pure data block and a pause-less empty recording make no steps and end.
    const Played empty = Play(Tzx({TzxPureData({}, 1, 1, 8, 0), TzxCsw({}, 44100, 1, 0)}));
    EXPECT_TRUE(empty.steps.empty());
    EXPECT_EQ(empty.end, TapeEvent::End);
}

} // namespace
