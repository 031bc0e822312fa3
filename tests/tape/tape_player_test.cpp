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

TEST(TapePlayer, TapesThatOnlyGoRoundEnd) {
    // Two jumps between each other, and a call sequence whose blocks call it again.
    EXPECT_EQ(Play(Tzx({TzxRelative(0x23, 1), TzxRelative(0x23, -1)})).end, TapeEvent::End);
    EXPECT_EQ(Play(Tzx({TzxCall({1}), TzxRelative(0x23, -1)})).end, TapeEvent::End);
    // A jump back before a long loop of nothing: every repeat counts.
    EXPECT_EQ(Play(Tzx({TzxLoop(65535), Bytes{0x22}, Bytes{0x25}, TzxRelative(0x23, -3)})).end,
              TapeEvent::End);
    // Time passing between moves: a tone looped 100000 times over plays every time.
    EXPECT_EQ(Play(Tzx({TzxLoop(50000), TzxTone(1, 1), Bytes{0x25}, TzxLoop(50000), TzxTone(1, 1),
                        Bytes{0x25}}))
                  .steps.size(),
              100000u);
    // An empty pure data block and a pause-less empty recording make no steps and end.
    const Played p = Play(Tzx({TzxPureData({}, 1, 1, 8, 0), TzxCsw({}, 44100, 1, 0)}));
    EXPECT_TRUE(p.steps.empty());
}

} // namespace
