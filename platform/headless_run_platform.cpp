/*
 * Serves a run without a window: messages go to stderr and are counted, sound is refused, and
 * ProcessEvents runs a callback if one is set.
 */
#include "platform/headless_run_platform.h"

#include <chrono>
#include <cstdio>

void HeadlessRunPlatform::ShowMessage(const std::string& text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), text.c_str());
    std::fflush(stderr);
    ++messagesShown;
}

bool HeadlessRunPlatform::OpenWaveDevice(std::string& errorText) {
    errorText = "a headless run has no sound device";
    return false;
}

int64_t HeadlessRunPlatform::Microseconds() {
    // A steady clock never steps back, so differences between readings stay valid.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HeadlessRunPlatform::ProcessEvents() {
    if (onFrameEnd) onFrameEnd();
}
