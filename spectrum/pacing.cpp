#include "spectrum/pacing.h"
#include "spectrum/frame_loop.h"

#include "platform/platform.h"
#include "processor/execute.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/tape_hooks.h"

#include <algorithm>
#include <cmath>
#include <optional>

int64_t nextFrameTime = noFrameDue;

namespace {
// A frame this many periods late follows a stall (a dialog, a pause, a stop in a debugger):
// running the missed frames back to back would only be a burst of noise.
constexpr int64_t stallPeriods = 2;
// The sound device's clock and the system's drift apart by far less than this; a correction
// this small is no audible change of pitch.
constexpr double largestTrim = 0.0008;
// The full correction is reached this far (microseconds) off the level the output stage keeps.
constexpr double fullTrimExcess = 5000;
// The queue level moves in the device's chunks: it is followed over some 32 frames.
constexpr double excessSmoothing = 1.0 / 32;

// The period nextFrameTime was scheduled with; 0 for a due time set by StartPacing.
int64_t paceScheduledPeriod = 0;
std::optional<double> paceQueueExcess; // smoothed; nothing while the device sets no clock

// The period, lengthened while more sound is queued than the stage keeps and shortened while
// less is, so that frames are made exactly as fast as the device plays them.
int64_t TrimmedPeriod(int64_t period) {
    std::optional<int32_t> excess =
        soundOpen ? currentPlatform->WaveQueueExcess() : std::optional<int32_t>();
    if (!excess) {
        paceQueueExcess.reset();
        return period;
    }
    paceQueueExcess = paceQueueExcess
                          ? *paceQueueExcess + (*excess - *paceQueueExcess) * excessSmoothing
                          : double(*excess);
    double trim =
        std::clamp(*paceQueueExcess / fullTrimExcess * largestTrim, -largestTrim, largestTrim);
    return period + std::lround(double(period) * trim);
}

// Nothing more to wait for: the window is closing, the machine pauses, or frames now run
// unpaced.
bool WaitIsOver() {
    return machineStopRequested || machinePaused || !FramesArePaced();
}

// Waits on the window's events until the frame is due, so that menus, dialogs and keys answer
// at once however long a frame lasts. A speed chosen while waiting gives this frame its period.
void WaitForFrameDue(int64_t& period) {
    int64_t speed = FramePeriod();
    while (!WaitIsOver() && currentPlatform->Microseconds() < nextFrameTime) {
        currentPlatform->WaitForEventsUntil(nextFrameTime);
        FollowTapeSpeed(); // Tape > Play, say
        if (WaitIsOver() || FramePeriod() == speed) continue;
        speed = FramePeriod();
        nextFrameTime += speed - period;
        period = speed;
    }
}
} // namespace

void StartPacing(int64_t due) {
    nextFrameTime = due;
    paceScheduledPeriod = 0;
}

void RestartPacing() {
    StartPacing(noFrameDue);
}

bool FramesArePaced() {
    return interruptDelay > 0 && unpacedRequests == 0;
}

int64_t FramePeriod() {
    return FramesArePaced() ? int64_t(interruptDelay) * 1000 : 0;
}

void PaceFrame() {
    // What the events before it did to the tape.
    FollowTapeSpeed();
    const int64_t now = currentPlatform->Microseconds();
    if (!FramesArePaced()) {
        // The first frame after start-up still ends on time; unpaced frames have no due time.
        if (nextFrameTime != noFrameDue && paceScheduledPeriod == 0)
            while (!machineStopRequested && currentPlatform->Microseconds() < nextFrameTime)
                currentPlatform->WaitForEventsUntil(nextFrameTime);
        RestartPacing();
        paceQueueExcess.reset();
        return;
    }
    int64_t period = TrimmedPeriod(FramePeriod());
    // The frame lasts the period set now, even if the speed changed while it ran.
    if (nextFrameTime != noFrameDue && paceScheduledPeriod != 0)
        nextFrameTime += period - paceScheduledPeriod;
    if (nextFrameTime == noFrameDue || now - nextFrameTime > stallPeriods * period) {
        nextFrameTime = now; // this frame ends now; the schedule runs on from here
    } else {
        WaitForFrameDue(period);
        // A dialog opened while the frame waited held it up: the schedule runs on from its end.
        const int64_t end = currentPlatform->Microseconds();
        if (end - nextFrameTime > stallPeriods * period) nextFrameTime = end;
    }
    nextFrameTime += period;
    paceScheduledPeriod = period;
}
