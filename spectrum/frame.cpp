#include "spectrum/frame.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/unpaced_keys.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "processor/interrupts.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/bus.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/pacing.h"
#include "spectrum/tape_hooks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

int32_t interruptDelay = 20;
uint32_t unpacedRequests = 0;
bool machinePaused = false;

namespace {

// The mode changed during this frame end (a menu choice). The exact mode waits on the HALT
// itself, the simplified one past it. Into exact mode, the interrupt just taken counts within
// the new frame, as that mode counts it; out of it, the simplified interrupt is still due.
int32_t ChangeTimingMode(int32_t interruptTstates) {
    if (cpu.halted) cpu.pc = uint16_t(cpu.pc + 1);
    ForgetInstructionHistory();
    if (!hardware.exact) return AcceptInterrupt<SimplifiedBus>();
    frameClock.tstateCounter += interruptTstates;
    return 0;
}

// Events go on being handled while the machine stands still; its schedule starts afresh after.
void WaitWhilePaused() {
    if (!machinePaused) return;
    while (machinePaused && !machineStopRequested)
        currentPlatform->WaitForEvents();
    RestartPacing();
}
} // namespace

void LoadExactHardwareSetting() {
    hardware.exact = ReadSettingFlag("ExactHardware", false);
}

void ChooseExactHardware(bool on) {
    hardware.exact = on;
    SaveSettingNumber("ExactHardware", on ? 1 : 0);
}

int32_t MachineFrameEnd() {
    // Pacing follows the tape at once: a loader trap may have started it during the frame.
    FollowTapeSpeed();
    frameClock.frameCounter = int32_t(uint32_t(frameClock.frameCounter) + 1);
    if (hardware.exact) {
        // The ULA's flash counter: the frame is finished in the phase the beam drew it in.
        RefreshScreen();
        if (frameClock.frameCounter % 16 == 0) ToggleFlash();
    } else {
        if (frameClock.frameCounter % 25 == 0) ToggleFlash();
        RefreshScreen();
    }
    const int32_t result = hardware.exact ? 0 : AcceptInterrupt<SimplifiedBus>();
    HandOverFrameSamples(FramePeriod());
    LimitUnpacedKeyPresses(!FramesArePaced());
    KeyboardFrameEnd();
    TapeEndOfFrame();
    return result;
}

int32_t EndOfFrame() {
    const bool exactBefore = hardware.exact;
    int32_t result = MachineFrameEnd();
    currentPlatform->ProcessEvents();
    // The frame waits on events, so a pause may also be chosen while it waits.
    do {
        WaitWhilePaused();
        PaceFrame();
    } while (machinePaused && !machineStopRequested);
    if (hardware.exact != exactBefore) result = ChangeTimingMode(result);
    return result;
}

int32_t ReadInterruptDelaySetting() {
    constexpr int32_t realSpeed = 20;
    std::optional<int32_t> delay = ReadSettingInteger("InterruptDelay");
    if (!delay || *delay < 0) return realSpeed;
    return std::min(*delay, longestInterruptDelay);
}
