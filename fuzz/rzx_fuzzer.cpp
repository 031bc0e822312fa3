// Feeds every input to the RZX reader. Besides the sanitizers' checks: a refusal gives a reason
// and leaves the value alone, every frame's values lie within its recording, and what is read
// writes out and reads back the same, compressed or not. What reads is played on the machine
// for a few frames: playback either runs or stops with a message, and a file refused says so.
#include "automation/input_recordings.h"
#include "fuzz_machine.h"
#include "snapshots/rzx_file.h"
#include "spectrum/frame_loop.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RzxFile file;
    file.unknownBlocks = -1;
    std::string reason;
    if (!ReadRzx(std::span(data, size), file, reason)) {
        if (reason.empty() || file.unknownBlocks != -1 || file.creator || !file.snapshots.empty())
            Fail("a refused file gave no reason or changed the value");
        return 0;
    }
    for (const RzxRecording& recording : file.recordings)
        for (const RzxFrame& frame : recording.frames)
            if (size_t(frame.inputStart) + frame.inputCount > recording.inputs.size())
                Fail("a frame's values lie outside its recording");
    // The writer keeps neither security nor unknown blocks.
    file.signedFile = false;
    file.securityBlocks = 0;
    file.unknownBlocks = 0;
    std::vector<uint8_t> bytes;
    if (!WriteRzx(file, bytes, reason, size & 1))
        Fail(("a file read cannot be written: " + reason).c_str());
    RzxFile again;
    if (!ReadRzx(bytes, again, reason)) Fail(("a file written cannot be read: " + reason).c_str());
    if (!(again == file)) Fail("a file written reads back different");

    static const bool machineReady = (SetUpFuzzMachine(), true);
    (void)machineReady;
    FuzzPlatform().messages.clear();
    if (!OpenInputRecordingFromBytes(std::span(data, size), "fuzz.rzx")) {
        if (FuzzPlatform().messages.empty()) Fail("a recording refused gave no message");
        return 0;
    }
    for (int frame = 0; frame < 4 && InputPlaybackRunning(); ++frame)
        RunFrame();
    StopInputPlayback();
    if (steppedFrameInstructions) Fail("the frame loop still steps once playback has stopped");
    return 0;
}
