// Pacing against a fake clock: frame ends on an absolute schedule, the sound device's clock
// trimming the period, and stalls and speed changes starting the schedule afresh.
#include "processor/execute.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr int64_t start = 5000000;

class PacingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        interruptDelay = 20;
        unpacedRequests = 0;
        soundOpen = false;
        TestPlatform().clock = start;
        StartPacing(start + 20000);
    }
    void TearDown() override {
        soundOpen = false;
        machinePaused = false;
        machineStopRequested = false;
    }

    // Runs frames that each take `work` microseconds before their pacing step and returns
    // the clock at each frame's end.
    std::vector<int64_t> RunFrames(int frames, int64_t work = 1500) {
        std::vector<int64_t> ends;
        for (int frame = 0; frame < frames; ++frame) {
            TestPlatform().clock += work;
            PaceFrame();
            ends.push_back(TestPlatform().clock);
        }
        return ends;
    }
};

// The time from `first` to the first end, and between each end and the next.
std::vector<int64_t> Intervals(int64_t first, const std::vector<int64_t>& ends) {
    std::vector<int64_t> intervals;
    for (int64_t end : ends) {
        intervals.push_back(end - first);
        first = end;
    }
    return intervals;
}

// However much each sleep overshoots, frame n ends n periods after the start plus one
// overshoot: the overshoots never add up, so the rate is exactly 50 frames a second.
TEST_F(PacingTest, FramesEndOnAnAbsoluteScheduleWhateverTheSleepsOvershoot) {
    for (int64_t oversleep : {0, 80, 900, 3000}) {
        TestPlatform().clock = start;
        TestPlatform().oversleep = oversleep;
        StartPacing(start + 20000);
        std::vector<int64_t> ends = RunFrames(3000);
        for (size_t n = 0; n < ends.size(); ++n)
            ASSERT_EQ(ends[n], start + 20000 * int64_t(n + 1) + oversleep)
                << "oversleep " << oversleep << ", frame " << n;
    }
}

// A frame that is late runs its successors sooner until the schedule is met again; one so
// late that it can only follow a stall (a dialog held open) starts the schedule from now
// instead of running a burst of missed frames.
TEST_F(PacingTest, LateFramesCatchUpButAStallStartsAfresh) {
    RunFrames(10);
    TestPlatform().clock += 38000; // a slow frame
    std::vector<int64_t> ends = RunFrames(3);
    EXPECT_EQ(ends[0], start + 10 * 20000 + 38000 + 1500) << "late: no sleep";
    EXPECT_EQ(ends[1], start + 10 * 20000 + 38000 + 3000) << "still late";
    EXPECT_EQ(ends[2], start + 13 * 20000) << "back on the schedule";

    TestPlatform().clock += 3000000; // a modal dialog for three seconds
    const int64_t stallEnd = TestPlatform().clock + 1500;
    ends = RunFrames(50);
    EXPECT_EQ(ends[0], stallEnd);
    for (int64_t interval : Intervals(ends[0], std::vector<int64_t>(ends.begin() + 1, ends.end())))
        ASSERT_EQ(interval, 20000) << "no burst after the stall";
}

// Each speed runs at its own period from the frame after the change; unpaced frames never
// sleep, and paced frames after them start from now.
TEST_F(PacingTest, ASpeedChangeTakesEffectAtTheNextFrame) {
    struct Step {
        int32_t delay;
        std::vector<int64_t> intervals; // of the five frames run at that speed
    };
    const std::vector<Step> steps = {
        {20, {20000, 20000, 20000, 20000, 20000}}, {10, {10000, 10000, 10000, 10000, 10000}},
        {40, {40000, 40000, 40000, 40000, 40000}}, {0, {1500, 1500, 1500, 1500, 1500}},
        {20, {1500, 20000, 20000, 20000, 20000}},  {15, {15000, 15000, 15000, 15000, 15000}},
    };
    int64_t last = start;
    for (const Step& step : steps) {
        interruptDelay = step.delay;
        std::vector<int64_t> ends = RunFrames(5);
        EXPECT_EQ(Intervals(last, ends), step.intervals) << "delay " << step.delay;
        last = ends.back();
    }
}

// While sound plays, the queue level ahead of the device lengthens or shortens the period by
// under 0.1 %, smoothly; with sound off or no level reported the period is exact.
TEST_F(PacingTest, TheSoundDeviceClockTrimsThePeriodByUnderATenthOfAPercent) {
    struct Case {
        bool sound;
        std::optional<int32_t> excess;
        int64_t settledPeriod;
    };
    const std::vector<Case> cases = {
        {true, std::nullopt, 20000}, {true, 0, 20000},      {true, 1000, 20003},
        {true, 20000, 20016},        {true, -20000, 19984}, {true, -2500, 19992},
        {false, 20000, 20000},
    };
    for (const Case& c : cases) {
        soundOpen = c.sound;
        TestPlatform().waveQueueExcess = c.excess;
        TestPlatform().clock = start;
        StartPacing(start + 20000);
        std::vector<int64_t> ends = RunFrames(400);
        std::vector<int64_t> intervals = Intervals(ends[0], {ends.begin() + 1, ends.end()});
        for (int64_t interval : intervals)
            ASSERT_TRUE(interval >= 19980 && interval <= 20020)
                << "excess " << c.excess.value_or(0) << ": period " << interval;
        EXPECT_EQ(intervals.back(), c.settledPeriod) << "excess " << c.excess.value_or(0);
    }
}

// A level that wobbles from chunk to chunk of the device moves the period only a little.
TEST_F(PacingTest, AWobblingQueueLevelIsSmoothed) {
    soundOpen = true;
    TestPlatform().waveQueueExcess = 0;
    RunFrames(100);
    std::vector<int64_t> intervals;
    for (int frame = 0; frame < 100; ++frame) {
        TestPlatform().waveQueueExcess = frame % 2 ? 4000 : -4000;
        int64_t before = TestPlatform().clock;
        RunFrames(1, 0);
        intervals.push_back(TestPlatform().clock - before);
    }
    for (int64_t interval : intervals)
        ASSERT_NEAR(double(interval), 20000.0, 2.0);
}

// The slowest speed, a second a frame, with the window's events arriving every 50 ms: each
// is handled as it comes, and the frame still ends when it is due. A speed chosen while the
// frame waits gives it the new period; a pause or the window closing ends the wait at once.
TEST_F(PacingTest, AFrameWaitsOnTheWindowsEventsUntilItIsDue) {
    RecordingPlatform& platform = TestPlatform();
    interruptDelay = 1000;
    platform.eventInterval = 50000;
    RunFrames(1);
    const int64_t due = nextFrameTime;
    const int before = platform.eventsWhileWaiting;
    RunFrames(1, 0);
    EXPECT_EQ(platform.clock, due);
    EXPECT_EQ(platform.eventsWhileWaiting - before, 19) << "one per 50 ms of the second";

    struct Case {
        const char* what;
        std::function<void()> event;
        int64_t frameLength; // from the frame's start, with the first event at 50 ms
    };
    const std::vector<Case> cases = {
        {"real speed chosen", [] { interruptDelay = 20; }, 50000},
        {"a tenth of real speed chosen", [] { interruptDelay = 200; }, 200000},
        {"fastest chosen", [] { interruptDelay = 0; }, 50000},
        {"fast forward held", [] { unpacedRequests = unpacedByFastForwardKey; }, 50000},
        {"paused", [] { machinePaused = true; }, 50000},
        {"window closed", [] { machineStopRequested = true; }, 50000},
        {"a key pressed", [] {}, 1000000},
    };
    for (const Case& c : cases) {
        interruptDelay = 1000;
        unpacedRequests = 0;
        machinePaused = machineStopRequested = false;
        platform.eventInterval = 0;
        RunFrames(2);
        platform.eventInterval = 50000;
        bool first = true;
        platform.onEventWhileWaiting = [&] {
            if (first) c.event();
            first = false;
        };
        const int64_t frameStart = platform.clock;
        RunFrames(1, 0);
        EXPECT_EQ(platform.clock - frameStart, c.frameLength) << c.what;
    }
}

// A dialog opened from a menu while the frame waited holds it up for three seconds: the frame
// ends as the dialog closes, and the next one lasts its whole period, with no burst of frames
// to catch up.
TEST_F(PacingTest, AWaitHeldUpByADialogStartsTheScheduleAfresh) {
    RecordingPlatform& platform = TestPlatform();
    RunFrames(3);
    platform.eventInterval = 5000;
    bool first = true;
    platform.onEventWhileWaiting = [&] {
        if (first) platform.clock += 3000000;
        first = false;
    };
    const int64_t frameStart = platform.clock;
    RunFrames(1, 0);
    EXPECT_EQ(platform.clock - frameStart, 3005000);
    platform.eventInterval = 0;
    const int64_t dialogEnd = platform.clock;
    EXPECT_EQ(Intervals(dialogEnd, RunFrames(3)), (std::vector<int64_t>{20000, 20000, 20000}));
}

} // namespace
