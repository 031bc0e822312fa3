#include "spectrum/run_ahead.h"

#include "machine/display.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/pacing.h"
#include "spectrum/side_run_platform.h"
#include "spectrum/time_control.h"

#include <memory>

namespace {
std::unique_ptr<Machine> realFrame; // the real timeline, while the frames ahead run
} // namespace

void ShowFramesAhead(int32_t interruptTstates) {
    const int32_t frames = timeControl.runAheadFrames;
    // Unpaced, no one sees a frame soon enough for it to matter.
    if (frames <= 0 || !FramesArePaced()) return;
    if (!realFrame) realFrame = std::make_unique<Machine>();
    Capture(*realFrame);
    // Outside the machine but moved by its frames: the tape's claim on the speed, the ring of
    // wave buffers. The frames ahead leave both alone.
    const uint32_t unpaced = unpacedRequests;
    const bool sound = soundOpen;
    Platform* window = currentPlatform;
    SideRunPlatform sideRun(*window);
    currentPlatform = &sideRun;
    soundOpen = false;
    StartNextFrame(interruptTstates);
    for (int32_t frame = 0; frame < frames; ++frame)
        RunFrame();
    // The window's border is the last frame's, even where no frame ahead wrote it.
    if (!hardware.exact) ShowBorderAsBackground();
    currentPlatform = window;
    soundOpen = sound;
    unpacedRequests = unpaced;
    Restore(*realFrame);
}
