/*
 * Carries one headless run from its start to its exit status. Run::Status opens the WAV file,
 * starts the machine, loads the file and starts the trace; RunFrames then types and runs frames,
 * and WriteOutputs writes what was asked for. The members untilMet and framesRun carry the loop's
 * outcome back to Status. The emulator and the encoders are reached through HeadlessMachine and
 * HeadlessOutputs.
 */
#include "automation/headless_run.h"

#include "automation/headless_platform.h"
#include "platform/atomic_file.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace {

// `ending` must be in lower case, as only the text's characters are converted.
bool EndsWith(const std::string& text, const char* ending) {
    const std::string end = ending;
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// Keeps references, so the four objects must outlive it. It serves a single run, since its
// counters are never reset.
class Run {
  public:
    Run(const HeadlessOptions& options, HeadlessMachine& machine, HeadlessOutputs& outputs,
        HeadlessRunPlatform& platform)
        : options(options), machine(machine), outputs(outputs), platform(platform) {}
    int Status();

  private:
    void Report(const std::string& text) { platform.ShowMessage(text, MessageIcon::Exclamation); }
    // Runs the frames; false when the time ran out first.
    bool RunFrames();
    // Every file asked for, each tried whatever became of the others: false when one failed.
    bool WriteOutputs();
    bool WriteFile(const std::string& what, const std::string& path,
                   const std::vector<uint8_t>& bytes);

    const HeadlessOptions& options;
    HeadlessMachine& machine;
    HeadlessOutputs& outputs;
    HeadlessRunPlatform& platform;
    bool untilMet = false;
    uint32_t framesRun = 0;
};

bool Run::RunFrames() {
    std::vector<TypingKey> keys;
    std::string unused;
    KeysForText(options.type, keys, unused); // the command line has checked the text
    TypingSchedule typing(std::move(keys));
    const int64_t start = platform.Microseconds();
    // 2.5 seconds become 2500000 microseconds. Without a timeout the deadline is the largest
    // value, which the clock does not reach in practice.
    const int64_t deadline = options.timeoutSeconds ? start + int64_t(*options.timeoutSeconds * 1e6)
                                                    : std::numeric_limits<int64_t>::max();
    const uint32_t frames = options.frames.value_or(headlessDefaultFrames);
    for (; framesRun < frames && !untilMet; ++framesRun) {
        // The clock is read before each frame, so a slow frame is finished first, and time that
        // runs out during the last frame is not reported.
        if (platform.Microseconds() >= deadline) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "The run gave up after %g seconds (--timeout), at frame %" PRIu32
                          " of %" PRIu32 ".",
                          *options.timeoutSeconds, framesRun, frames);
            Report(text);
            return false;
        }
        // The schedule advances only on frames when the machine is ready, so no key is used up
        // during a boot or a load. A stroke goes in before its frame runs, at most one per frame.
        if (machine.ReadyForKeys())
            if (const std::optional<KeyStroke> stroke = typing.NextFrame()) machine.Type(*stroke);
        // The frame in which the address is met still counts in framesRun, because the loop
        // increments before it tests.
        untilMet = machine.RunFrame(options.untilPc);
    }
    return true;
}

bool Run::WriteFile(const std::string& what, const std::string& path,
                    const std::vector<uint8_t>& bytes) {
    std::string reason;
    if (WriteFileAtomically(path, bytes, reason)) return true;
    Report("The " + what + " '" + path + "' could not be saved: " + reason +
           ". Any file already there was left as it was.");
    return false;
}

bool Run::WriteOutputs() {
    bool written = true;
    for (const std::string& screenshot : options.screenshots) {
        if (EndsWith(screenshot, ".scr")) {
            // `&=` calls the function even when an earlier file has failed; `&&` would skip it.
            written &= WriteFile("screenshot", screenshot, machine.ScreenMemory());
            continue;
        }
        // Redraws first, so that the platform's buffer holds the current screen when Picture
        // copies it.
        machine.ShowPicture();
        std::string reason;
        if (!outputs.WritePng(screenshot, platform.Picture(), reason)) {
            Report("The screenshot '" + screenshot + "' could not be saved: " + reason +
                   ". Any file already there was left as it was.");
            written = false;
        }
    }
    if (!options.save.empty()) written &= machine.Save(options.save);
    if (!options.trace.empty()) written &= machine.FinishTrace();
    for (const MemoryDump& dump : options.dumps) {
        // The command line keeps address plus length within 0x10000, so the 16-bit address below
        // does not wrap.
        std::vector<uint8_t> bytes(dump.length);
        for (uint32_t i = 0; i < dump.length; ++i)
            bytes[i] = machine.Peek(uint16_t(dump.address + i));
        written &= WriteFile("memory dump", dump.path, bytes);
    }
    if (!options.wav.empty()) {
        std::string reason;
        if (!outputs.FinishWav(reason)) {
            Report("The sound '" + options.wav + "' could not be saved: " + reason +
                   ". Any file already there was left as it was.");
            written = false;
        }
    }
    return written;
}

int Run::Status() {
    std::string reason;
    // The WAV file and the callback come before Start, because the platform refuses to open a wave
    // device while onFrameSound is empty.
    if (!options.wav.empty()) {
        if (!outputs.StartWav(options.wav, reason)) {
            Report("The sound '" + options.wav + "' could not be recorded: " + reason + ".");
            return int(HeadlessStatus::fileFailed);
        }
        // The callback holds `this`, so the platform must play no frame sound once this Run is
        // gone.
        platform.onFrameSound = [this](const FrameSound& sound) { outputs.AddWavFrame(sound); };
    }
    // The steps run in this order and the first failure ends the run, with no frame run and no
    // output written.
    if (!machine.Start(options.model, options.exact, !options.wav.empty()) ||
        (!options.file.empty() && !machine.Open(options.file)) ||
        (!options.trace.empty() && !machine.StartTrace(options.trace, options.labels)))
        return int(HeadlessStatus::fileFailed);
    const bool inTime = RunFrames();
    // Outputs are written after a timeout too, before the status is chosen. A timeout then
    // outranks a failed file, which outranks an unmet stop address.
    const bool written = WriteOutputs();
    if (!inTime) return int(HeadlessStatus::timedOut);
    if (!written) return int(HeadlessStatus::fileFailed);
    if (options.untilPc && !untilMet) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "No instruction at 0x%04X was reached within %" PRIu32 " frames.",
                      unsigned(*options.untilPc), framesRun);
        Report(text);
        return int(HeadlessStatus::untilNotMet);
    }
    // Reached only when all else succeeded. The byte is returned as it is, so a 2 in memory gives
    // the same status as bad usage.
    if (options.exitCodeAddress) return machine.Peek(*options.exitCodeAddress);
    return int(HeadlessStatus::finished);
}

} // namespace

int RunHeadless(const HeadlessOptions& options, HeadlessMachine& machine, HeadlessOutputs& outputs,
                HeadlessRunPlatform& platform) {
    return Run(options, machine, outputs, platform).Status();
}
