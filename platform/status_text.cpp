#include "platform/status_text.h"

#include "platform/platform.h"

namespace {
std::string modelPart, tapePart;

void ShowParts() {
    currentPlatform->SetStatusText(tapePart.empty() ? modelPart
                                   : modelPart.empty()
                                       ? tapePart
                                       : modelPart + statusPartSeparator + tapePart);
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
