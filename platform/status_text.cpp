/*
 * Keeps three parts of one status line and, when a part is set, rebuilds the whole line from the
 * non-empty ones in fixed order.
 */
#include "platform/status_text.h"

#include "platform/platform.h"

namespace {
std::string modelPart, tapePart, playbackPart;

void ShowParts() {
    std::string text;
    for (const std::string* part : {&modelPart, &tapePart, &playbackPart})
        if (!part->empty()) text += (text.empty() ? "" : statusPartSeparator) + *part;
    currentPlatform->SetStatusText(text);
}
} // namespace

void ShowStatusText(const std::string& text) {
    modelPart = text;
    ShowParts();
}

void ShowTapeStatusText(const std::string& text) {
    tapePart = text;
    ShowParts();
}

void ShowPlaybackStatusText(const std::string& text) {
    // An unchanged text returns early, sparing the platform a needless update.
    if (text == playbackPart) return;
    playbackPart = text;
    ShowParts();
}
