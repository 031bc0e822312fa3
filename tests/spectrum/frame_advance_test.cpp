// Frames while paused: each one asked for runs, shows and stays silent; the rewind key held
// steps back; let go, the machine stays paused at the frame shown until the pause ends.
#include "time_test_machine.h"

#include "sound/wave_output.h"

namespace {

constexpr uint16_t frameCount = 0x8003; // the frame counter program's count

TEST_F(TimeTest, PausedFramesAdvanceOneAtATimeSilentlyAndRewindStaysPaused) {
    StartProgram("frame_counter");
    ASSERT_TRUE(OpenWaveOutput());
    RecordingPlatform& platform = TestPlatform();
    struct Shown {
        uint16_t count;
        bool heard;
        bool paused;
    };
    std::vector<Shown> shown;
    size_t played = 0;
    int waits = 0;
    platform.onWaitForEvents = [&] {
        ++waits;
        if (waits <= 2) ++timeControl.framesToAdvance;
        if (waits == 3) timeControl.rewindHeld = true;
        if (waits == 5) machinePaused = false;
    };
    RunFrames(16, [&](int frame) {
        shown.push_back({Word(frameCount), platform.playedFrames.size() > played, machinePaused});
        played = platform.playedFrames.size();
        if (frame == 4) machinePaused = true;
        if (timeControl.rewindHeld && shown.end()[-1].count + 3 == shown[6].count)
            timeControl.rewindHeld = false;
    });
    platform.onWaitForEvents = nullptr;
    CloseWaveOutput();
    ASSERT_EQ(shown.size(), 16u);
    const uint16_t first = shown[0].count;
    const std::vector<int> counts = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 4, 5, 6, 7, 8, 9};
    for (size_t frame = 0; frame < shown.size(); ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(shown[frame].count, uint16_t(first + counts[frame]));
        // Heard: the frames run unpaused; not the two advanced nor the three put back.
        EXPECT_EQ(shown[frame].heard, frame < 5 || frame >= 10);
    }
    EXPECT_EQ(waits, 5) << "let go, the rewind key left the machine paused until the pause ended";
    EXPECT_EQ(timeControl.framesToAdvance, 0);
}

} // namespace
