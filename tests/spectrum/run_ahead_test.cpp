// Running ahead through the window's frame loop: a program of the tests' own that turns the
// border red a set number of frames after it sees SPACE shows it N frames sooner with N frames
// of run-ahead, in both timing modes, while the real timeline, its sound included, runs as it
// would without.
#include "time_test_machine.h"

#include "machine/keyboard.h"
#include "platform/platform.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "tape/tape_builder.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"

#include <memory>

namespace {

constexpr uint16_t lagAddress = 0x8003; // the reaction program's frames between key and change
constexpr uint8_t red = 2;

// Frames from the one whose events press SPACE to the first showing the red border.
int FramesToTheRedBorder(bool exact) {
    RecordingPlatform& platform = TestPlatform();
    constexpr int pressAt = 10;
    int seen = -1;
    RunFrames(40, [&](int frame) {
        if (frame == pressAt) ApplyKeyEvent(true, ' ', 0);
        // Simplified, the border is the window's background; exact, it is in the picture.
        const bool redShown =
            exact ? platform.picture[0] == red : platform.backgroundColour == borderColours[red];
        if (redShown && seen < 0) seen = frame - pressAt;
    });
    ApplyKeyEvent(false, ' ', 0);
    return seen;
}

class RunAheadTest : public TimeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunAheadTest, TheAnswerToAKeyShowsNFramesSooner) {
    const bool exact = GetParam();
    constexpr int lag = 4; // at least as many frames as run ahead, so each one shows
    for (int32_t ahead = 0; ahead <= mostRunAheadFrames; ++ahead) {
        SCOPED_TRACE(ahead);
        StartProgram("key_reaction", Model::Spectrum48K, exact);
        memory.banks[paging.slotBank[2]][lagAddress & 0x3FFF] = lag;
        timeControl.runAheadFrames = ahead;
        // Seen in the frame after the press, the key turns the border lag + 1 frames later.
        EXPECT_EQ(FramesToTheRedBorder(exact), lag + 2 - ahead);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RunAheadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exact" : "Simplified"; });

// Each frame shows the picture N frames on, while the frames run ahead leave no trace: the
// machine, its sound and the frames counted are the real timeline's, frame by frame, as
// without run-ahead.
TEST_F(TimeTest, RunAheadShowsTheFrameNOnWhileTheRealTimelineRunsAsWithout) {
    ASSERT_TRUE(OpenWaveOutput());
    constexpr int32_t aheads[] = {0, 3};
    constexpr int frames = 150;
    std::vector<std::vector<uint8_t>> sounds[2], pictures[2];
    std::unique_ptr<Machine> ends[2];
    StartProgram("game128", Model::Spectrum128);
    auto start = std::make_unique<Machine>();
    Capture(*start);
    for (int run = 0; run < 2; ++run) {
        Restore(*start);
        timeControl.runAheadFrames = aheads[run];
        RecordingPlatform& platform = TestPlatform();
        platform.playedFrames.clear();
        RunFrames(frames, [&](int frame) {
            if (frame % 30 == 5) ApplyKeyEvent(true, 'P', 0);
            if (frame % 30 == 20) ApplyKeyEvent(false, 'P', 0);
            pictures[run].push_back(platform.picture);
        });
        for (const auto& played : platform.playedFrames)
            sounds[run].push_back(played.samples);
        ends[run] = std::make_unique<Machine>();
        Capture(*ends[run]);
        EXPECT_TRUE(platform.messages.empty());
    }
    CloseWaveOutput();
    ASSERT_EQ(sounds[0].size(), size_t(frames));
    EXPECT_TRUE(sounds[1] == sounds[0]);
    EXPECT_TRUE(ends[0]->cpu == ends[1]->cpu && ends[0]->memory == ends[1]->memory &&
                ends[0]->ay == ends[1]->ay && ends[0]->frameClock == ends[1]->frameClock);
    for (int frame = 0; frame + aheads[1] < frames; ++frame)
        EXPECT_TRUE(pictures[1][size_t(frame)] == pictures[0][size_t(frame + aheads[1])])
            << "frame " << frame;
}

// The status strip follows the tape's state to its end: the frames ahead see each change first,
// and the strip must not miss it when the real frames get there.
TEST_F(TimeTest, TheStatusStripFollowsATapeToItsEnd) {
    StartProgram("frame_counter");
    timeControl.runAheadFrames = 2;
    tape.fastLoading = false; // paced, so that frames run ahead
    Bytes image = TzxHeader();
    for (const Bytes& block : {TzxTone(2168, 200), TzxTone(1000, 300)})
        image.insert(image.end(), block.begin(), block.end());
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(image, true, blocks, reason)) << reason;
    InsertTape(std::move(blocks), "tones.tzx");
    PlayTape();
    RunFrames(40, [](int) {});
    ASSERT_FALSE(tape.playing) << "the tape has run out";
    const std::string shown = TestPlatform().statusText;
    EXPECT_EQ(shown.substr(shown.size() - TapeStatusText().size()), TapeStatusText()) << shown;
    EjectTape();
    tape.fastLoading = true;
}

} // namespace
