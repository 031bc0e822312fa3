#include "processor/frame.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/models.h"
#include "machine/unpaced_keys.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "processor/execute.h"
#include "processor/memory.h"
#include "processor/pacing.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "tape/tape_deck.h"

#include <algorithm>
#include <cstdint>
#include <optional>

int32_t frameCounter = 0;
bool exactHardware = false;
int32_t interruptDelay = 20;
uint32_t unpacedRequests = 0;
bool machineAsReset = false;
bool machinePaused = false;

namespace {

int32_t AcceptInterrupt() {
    if (!cpuIFF1 || cpuIM > 2) return 0;
    PushPC();
    cpuIFF1 = false;
    cpuIFF2 = false;
    if (cpuIM == 2) {
        cpuPC = ReadWord(uint32_t(cpuI) * 256 + 255);
        return 19;
    }
    cpuPC = 0x0038;
    return 13;
}

// The mode changed during this frame end (a menu choice). The exact mode waits on the HALT
// itself, the simplified one past it. Into exact mode, the interrupt just taken counts within
// the new frame, as that mode counts it; out of it, the simplified interrupt is still due.
int32_t ChangeTimingMode(int32_t interruptTstates) {
    if (cpuHalted) cpuPC = uint16_t(cpuPC + 1);
    ForgetInstructionHistory();
    if (!exactHardware) return AcceptInterrupt();
    tstateCounter += interruptTstates;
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
    exactHardware = ReadSettingFlag("ExactHardware", false);
}

void ChooseExactHardware(bool on) {
    exactHardware = on;
    SaveSettingNumber("ExactHardware", on ? 1 : 0);
}

int32_t InterruptLength() {
    return currentModel == 0 ? 32 : 36;
}

int32_t EndOfFrame() {
    // Unpaced, the count passes 2^31 after some 40 hours: it wraps rather than overflows.
    frameCounter = int32_t(uint32_t(frameCounter) + 1);
    if (exactHardware) {
        // The ULA's flash counter: the frame is finished in the phase the beam drew it in.
        RefreshScreen();
        if (frameCounter % 16 == 0) ToggleFlash();
    } else {
        if (frameCounter % 25 == 0) ToggleFlash();
        RefreshScreen();
    }
    const bool exactBefore = exactHardware;
    int32_t result = exactHardware ? 0 : AcceptInterrupt();
    HandOverFrameSamples(FramePeriod());
    LimitUnpacedKeyPresses(!FramesArePaced());
    KeyboardFrameEnd();
    TapeEndOfFrame();
    currentPlatform->ProcessEvents();
    // The frame waits on events, so a pause may also be chosen while it waits.
    do {
        WaitWhilePaused();
        PaceFrame();
    } while (machinePaused && !machineStopRequested);
    if (exactHardware != exactBefore) result = ChangeTimingMode(result);
    return result;
}

void ResetMachine(bool selectStoredModel) {
    cpuPC = 0;
    cpuSP = 0;
    cpuA = 0;
    SetFlagsByte(0);
    SetBC(0);
    cpuDE = 0;
    cpuHL = 0;
    // The zeroed main set becomes the alternate set.
    ExchangeBCDEHL();
    ExchangeAF();
    cpuA = 0;
    SetFlagsByte(0);
    SetBC(0);
    cpuDE = 0;
    cpuHL = 0;
    cpuIX = 0;
    cpuIY = 0;
    cpuRHigh = 0x80;
    cpuRLow = 0;
    cpuI = 0;
    cpuIFF1 = false;
    cpuIFF2 = false;
    cpuIM = 0;
    cpuWZ = 0;
    ForgetInstructionHistory();
    if (selectStoredModel) SelectStoredModel();
    AYInit(1773000.0, MachineSampleRate());
    currentPlatform->SetCaption("Mirelt");
    machineAsReset = true;
}

int32_t ReadInterruptDelaySetting() {
    constexpr int32_t realSpeed = 20;
    std::optional<int32_t> delay = ReadSettingInteger("InterruptDelay");
    if (!delay || *delay < 0) return realSpeed;
    return std::min(*delay, longestInterruptDelay);
}
