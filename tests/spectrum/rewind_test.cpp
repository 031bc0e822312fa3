// Rewinding through the window's frame loop: a frame counter of the tests' own and a game-like
// program, run, rewound with the key held and let go, on the 48K and the 128 in both timing
// modes; where the history stops; what a minute of it costs in memory.
#include "time_test_machine.h"

#include "machine/keyboard.h"
#include "snapshots/sna.h"
#include "tape/tape_deck.h"

#include <memory>

namespace {

constexpr uint16_t frameCount = 0x8003; // the frame counter program's count

// What running on depends on, without the input and the marks of what the window was shown.
bool SameMachine(const Machine& a, const Machine& b) {
    return a.cpu == b.cpu && a.frameClock == b.frameClock && a.memory == b.memory &&
           a.paging == b.paging && a.ay == b.ay && a.beeper == b.beeper && a.tape == b.tape &&
           a.hardware == b.hardware && a.autoLoad == b.autoLoad;
}

struct Setup {
    const char* name;
    Model model;
    bool exact;
};

class RewindTest : public TimeTest, public ::testing::WithParamInterface<Setup> {};

// Held, each frame shown is the one before, machine and picture as they were, down to the
// count; let go, the machine runs on from the frame shown as it ran from there the first time,
// with the keys as they are now.
TEST_P(RewindTest, EachFrameShownIsTheOneBeforeAndLetGoItRunsOnFromThere) {
    StartProgram("frame_counter", GetParam().model, GetParam().exact);
    constexpr int forward = 60, back = 25, after = 20;
    std::vector<std::unique_ptr<Machine>> machines;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint16_t> counts;
    RecordingPlatform& platform = TestPlatform();
    RunFrames(forward + back + after, [&](int frame) {
        auto now = std::make_unique<Machine>();
        Capture(*now);
        if (frame == 10) ApplyKeyEvent(true, 'Q', 0);
        if (frame == forward - 1) timeControl.rewindHeld = true;
        if (frame == forward + 5) ApplyKeyEvent(false, 'Q', 0); // let go while rewinding
        if (frame == forward + back - 1) timeControl.rewindHeld = false;
        counts.push_back(Word(frameCount));
        if (frame < forward) {
            machines.push_back(std::move(now));
            pictures.push_back(platform.picture);
            return;
        }
        // Frame forward + i shows frame forward - 2 - i while held, then the frames after it.
        const int shown = frame < forward + back ? forward - 2 - (frame - forward)
                                                 : forward - back + (frame - forward - back);
        SCOPED_TRACE(frame);
        EXPECT_TRUE(SameMachine(*now, *machines[size_t(shown)]));
        EXPECT_EQ(platform.picture, pictures[size_t(shown)]);
    });
    ASSERT_EQ(counts.size(), size_t(forward + back + after));
    for (int frame = 1; frame < forward + back + after; ++frame) {
        const int step = frame < forward ? 1 : frame < forward + back ? -1 : 1;
        EXPECT_EQ(counts[size_t(frame)], uint16_t(counts[size_t(frame - 1)] + step)) << frame;
    }
    EXPECT_EQ(keyboard.rows, (std::array<uint8_t, 8>{255, 255, 255, 255, 255, 255, 255, 255}))
        << "the key let go while rewinding stays up";
    EXPECT_TRUE(platform.statusNotices.empty());
}

INSTANTIATE_TEST_SUITE_P(Models, RewindTest,
                         ::testing::Values(Setup{"Simplified48K", Model::Spectrum48K, false},
                                           Setup{"Exact128", Model::Spectrum128, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A change from outside the frames cuts the history: held long past it, rewinding stops at
// the first frame after the change, and says why once.
TEST_F(TimeTest, RewindingStopsWhereTheMachineWasChangedAndSaysWhy) {
    const struct {
        const char* notice;
        std::function<void(int frame, const std::string& snapshot)> act;
    } cases[] = {
        {"Rewind stops at the snapshot load",
         [](int frame, const std::string& file) {
             if (frame == 5) {
                 EXPECT_TRUE(SaveSNA(file));
             } else if (frame == 20) {
                 EXPECT_TRUE(LoadSNA(file));
             }
         }},
        {"Rewind stops at the tape insertion",
         [](int frame, const std::string&) {
             if (frame == 20) InsertTape({TapeBlock{}}, "game.tap");
         }},
        {"Rewind stops at the tape ejection",
         [](int frame, const std::string&) {
             if (frame == 2) InsertTape({TapeBlock{}}, "game.tap");
             if (frame == 20) EjectTape();
         }},
        {"Rewind stops where the program saved to tape",
         [](int frame, const std::string&) {
             if (frame == 20) {
                 EXPECT_TRUE(AppendTapeBlock(TapeBlock{}));
             }
         }},
        {"Rewind stops at the reset",
         [](int frame, const std::string&) {
             if (frame == 20) ResetMachine();
         }},
        {"Rewind stops at the change of model",
         [](int frame, const std::string&) {
             if (frame == 20) BuildMachine(Model::Spectrum128);
         }},
        {"Rewind stops at the change of timing",
         [](int frame, const std::string&) {
             if (frame == 20) ChooseExactHardware(true);
         }},
        {"Rewind stops where it was switched on",
         [](int frame, const std::string&) {
             if (frame == 10) timeControl.rewindOn = false;
             if (frame == 20) timeControl.rewindOn = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        StartProgram("frame_counter");
        ForgetHistory();
        RecordingPlatform& platform = TestPlatform();
        platform.statusNotices.clear();
        std::vector<std::unique_ptr<Machine>> machines;
        auto shown = std::make_unique<Machine>();
        RunFrames(100, [&](int frame) {
            c.act(frame, folder.File("at5.sna"));
            if (frame == 40) timeControl.rewindHeld = true;
            Capture(*shown);
            if (frame <= 40) {
                machines.push_back(std::make_unique<Machine>());
                Capture(*machines.back());
            }
        });
        timeControl.rewindHeld = false;
        EXPECT_TRUE(SameMachine(*shown, *machines[21])) << "the first frame after the change";
        EXPECT_FALSE(SameMachine(*shown, *machines[20]));
        EXPECT_EQ(platform.statusNotices, std::vector<std::string>{c.notice});
        ChooseExactHardware(false);
        EjectTape();
    }
}

// Unpaced, a frame is kept for each real frame period, not each frame run.
TEST_F(TimeTest, UnpacedAFrameIsKeptForEachRealFramePeriod) {
    StartProgram("frame_counter");
    interruptDelay = 0;
    RunFrames(40, [](int frame) {
        if (frame % 4 == 3) TestPlatform().clock += 20000;
    });
    EXPECT_EQ(RewindFramesKept(), 10u);
}

// A minute of a 128K game with its tune on the AY is kept whole within the budget; older frames
// go first, and rewinding stops at the oldest kept.
TEST_F(TimeTest, AMinuteOfA128KGameIsKeptWithinTheBudgetAndTheOldestGoFirst) {
    StartProgram("game128", Model::Spectrum128);
    constexpr int forward = int(rewindFrames) + 100;
    std::vector<uint16_t> counts;
    size_t mostHeld = 0;
    int loudest = 0;
    RunFrames(forward + int(rewindFrames) + 10, [&](int frame) {
        counts.push_back(Word(frameCount));
        mostHeld = std::max(mostHeld, RewindBytesHeld());
        if (frame == forward - 1) {
            EXPECT_EQ(RewindFramesKept(), rewindFrames);
            timeControl.rewindHeld = true;
        }
        loudest = std::max(loudest, ay.registers[8]);
    });
    EXPECT_EQ(loudest, 15) << "the tune plays";
    EXPECT_LE(mostHeld, rewindBudgetBytes);
    EXPECT_EQ(counts.back(), counts[forward - int(rewindFrames)]) << "the oldest frame kept";
    EXPECT_EQ(TestPlatform().statusNotices,
              std::vector<std::string>{"Rewind stops at the oldest moment kept"});
}

} // namespace
