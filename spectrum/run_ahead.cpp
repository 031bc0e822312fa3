#include "spectrum/run_ahead.h"

#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/pacing.h"
#include "spectrum/time_control.h"
#include "spectrum/unshown_frame_platform.h"
#include "spectrum/whole_picture.h"

#include <memory>

namespace {
std::unique_ptr<Machine> realFrame; // the real timeline, while the frames ahead run
} // namespace

bool RunningAhead() {
    // Unpaced, no one sees a frame soon enough for it to matter. An input recording's frames
    // are the file's: none may run ahead of it.
    return timeControl.runAheadFrames > 0 && FramesArePaced() && !steppedFrameInstructions;
}

int32_t MachineFrameEndUnshown() {
    Platform* window = currentPlatform;
    UnshownFramePlatform held(*window, false);
    currentPlatform = &held;
    const int32_t result = MachineFrameEnd();
    currentPlatform = window;
    return result;
}

void ShowFramesAhead(int32_t interruptTstates) {
    if (!realFrame) realFrame = std::make_unique<Machine>();
    Capture(*realFrame);
    // Outside the machine but moved by its frames: the tape's claim on the speed, the ring of
    // wave buffers. The frames ahead leave both alone.
    const uint32_t unpaced = unpacedRequests;
    const bool sound = soundOpen;
    Platform* window = currentPlatform;
    UnshownFramePlatform ahead(*window, true);
    currentPlatform = &ahead;
    soundOpen = false;
    StartNextFrame(interruptTstates);
    for (int32_t frame = 0; frame < timeControl.runAheadFrames; ++frame)
        RunFrame();
    currentPlatform = window;
    soundOpen = sound;
    unpacedRequests = unpaced;
    ShowWholePicture();
    Restore(*realFrame);
}
