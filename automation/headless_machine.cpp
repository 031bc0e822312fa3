/*
 * Drives the emulator's global state through a windowless run: Start builds the tables and the
 * model, Open loads one file chosen by its ending, and RunFrame then advances one frame per call.
 * Start has to come first, because it sets currentPlatform and builds the machine the other
 * methods work on. RunFrame also keeps framesToBoot and quietFrames up to date, and ReadyForKeys
 * reads both to decide when typing may begin. A stop address reaches an untraced frame through a
 * file-level variable and a global hook, so only one machine can use them at a time.
 */
#include "automation/headless_machine.h"

#include "automation/headless_platform.h"
#include "automation/input_recordings.h"
#include "automation/stepped_frame.h"
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "snapshots/szx.h"
#include "snapshots/z80.h"
#include "sound/wave_output.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine_debugger.h"
#include "spectrum/reset.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <algorithm>
#include <cctype>

namespace {

// 6144 bytes of pixels followed by 768 of colour attributes, one for each of 32 x 24 cells.
constexpr size_t screenMemorySize = 6912;

// "GAME.TAP" gives ".tap". A path shorter than four characters comes back whole and so matches
// none of the endings compared below.
std::string Ending(const std::string& path) {
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The stop address, for the frame that RunFrame runs while one is asked for.
std::optional<uint16_t> frameStopAt;
// The hook takes no arguments, so the address travels in frameStopAt. False means the frame was
// stopped, true that it ran to another end.
bool RunFrameWatchingStopAddress() {
    return RunSteppedFrame({frameStopAt, std::nullopt, true, false}).kind !=
           SteppedFrameEnd::Kind::stopped;
}

} // namespace

SpectrumHeadlessMachine::~SpectrumHeadlessMachine() {
    if (InputPlaybackRunning()) StopInputPlayback();
    // Cleared only when it is this file's own hook, so one installed elsewhere stays in place.
    if (steppedFrameInstructions == RunFrameWatchingStopAddress) steppedFrameInstructions = nullptr;
    soundOpen = false;
}

bool SpectrumHeadlessMachine::Start(int model, bool exact, bool sound) {
    currentPlatform = &platform;
    machineStopRequested = false;
    BuildColourTables();
    BuildScreenAddrTable();
    BuildParityTable();
    InitBitmapInfo();
    hardware.exact = exact;
    SetDisplaySize(256, 192);
    // Messages are counted from here to the return, so one shown by any step in between makes
    // Start fail.
    const int messagesBefore = platform.MessagesShown();
    BuildMachine(Model(model));
    MarkAllDirty();
    ReleaseAllKeys();
    StartFrame();
    if (sound) soundOpen = OpenWaveOutput();
    // A ROM that could not be read has been named; the run cannot be what was asked for.
    return platform.MessagesShown() == messagesBefore;
}

bool SpectrumHeadlessMachine::Open(const std::string& path) {
    const std::string ending = Ending(path);
    if (ending == ".rom") {
        framesToBoot = bootFrames;
        return OpenROMImage(path);
    }
    if (ending == ".tap" || ending == ".tzx" || ending == ".pzx" || ending == ".wav") {
        std::vector<TapeBlock> blocks;
        if (!ReadTapeFile(path, blocks)) return false;
        InsertTape(std::move(blocks), FileName(path));
        // framesToBoot is left alone here, so typing waits for the boot as well as for the tape.
        StartTapeAutoLoad();
        return true;
    }
    // These files restore or replay a machine that is already running, so there is no boot to wait
    // for; on a fresh machine typing can begin after 25 quiet frames.
    framesToBoot = 0;
    if (ending == ".rzx") return OpenInputRecording(path);
    if (ending == ".z80") return LoadZ80(path);
    if (ending == ".szx") return LoadSZX(path);
    return LoadSNA(path);
}

bool SpectrumHeadlessMachine::Save(const std::string& path) {
    const std::string ending = Ending(path);
    if (ending == ".sna") return SaveSNA(path);
    if (ending == ".szx") return SaveSZX(path);
    return SaveZ80(path);
}

bool SpectrumHeadlessMachine::StartTrace(const std::string& path, const std::string& labels) {
    std::string message;
    // Labels are loaded before the trace starts, and a label file that fails leaves the trace
    // unstarted.
    if (!labels.empty() && !LoadSessionLabels(machineDebugger.Session(), labels, message)) {
        platform.ShowMessage(message, MessageIcon::Exclamation);
        return false;
    }
    if (machineDebugger.StartTrace(path, message)) return true;
    platform.ShowMessage("The trace '" + path + "' could not be started: " + message + ".",
                         MessageIcon::Exclamation);
    return false;
}

bool SpectrumHeadlessMachine::FinishTrace() {
    std::string reason;
    if (machineDebugger.StopTrace(reason)) return true;
    platform.ShowMessage("The trace could not be saved: " + reason + ".", MessageIcon::Exclamation);
    return false;
}

bool SpectrumHeadlessMachine::ReadyForKeys() const {
    // Both counts run at the same time: after a plain start the quiet count is full at frame 25,
    // and the boot count makes the keys wait until frame 150, not 175.
    return framesToBoot == 0 && quietFrames >= settleFrames && !InputPlaybackRunning();
}

void SpectrumHeadlessMachine::Type(const KeyStroke& stroke) {
    ApplyTypedKeyEvent(stroke.down, stroke.key.keyCode, stroke.key.character,
                       stroke.key.shiftState);
}

bool SpectrumHeadlessMachine::RunFrame(std::optional<uint16_t> stopAt) {
    // A breakpoint set here stays for the following frames; the ExecutionAt test keeps the next
    // call from toggling it off again.
    if (machineDebugger.Tracing()) {
        // The debugger runs a traced frame, and stops at the address as at a breakpoint.
        if (stopAt && !machineDebugger.Session().breakpoints.ExecutionAt(*stopAt))
            machineDebugger.Session().breakpoints.ToggleExecution(*stopAt);
        RunDebuggedFrame();
    } else {
        // Between instructions only while there is something to look for; an input recording
        // being played looks between its own.
        const bool watching = stopAt && !steppedFrameInstructions;
        if (watching) {
            // The address is stored before the hook that reads it is installed.
            frameStopAt = stopAt;
            steppedFrameInstructions = RunFrameWatchingStopAddress;
        }
        StopInputFramesAt(stopAt);
        ::RunFrame();
        StopInputFramesAt(std::nullopt);
        // Removes the hook only if this call installed it.
        if (watching) steppedFrameInstructions = nullptr;
    }
    if (framesToBoot > 0) --framesToBoot;
    // Tape activity starts the count again, so the 25 quiet frames must be consecutive. The cap
    // keeps the count from growing through a long run.
    if (TapeAutoLoading() || tape.playing)
        quietFrames = 0;
    else
        quietFrames = std::min(quietFrames + 1, settleFrames);
    // Cut short before it, or ended with it next.
    return stopAt && cpu.pc == *stopAt;
}

void SpectrumHeadlessMachine::ShowPicture() {
    MarkAllDirty();
    RefreshScreen();
}

uint8_t SpectrumHeadlessMachine::Peek(uint16_t address) const {
    return ReadByte(address);
}

std::vector<uint8_t> SpectrumHeadlessMachine::ScreenMemory() const {
    // Read from the bank being displayed, not through the address space as Peek reads, so the two
    // can differ when another screen bank is shown.
    const uint8_t* screen = memory.banks[paging.screenBank];
    return std::vector<uint8_t>(screen, screen + screenMemorySize);
}
