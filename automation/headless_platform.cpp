/*
 * Supplies a headless run's messages, clock and picture. BlitPicture turns palette indexes into
 * colours in a buffer that lasts between calls, and Picture copies it out, adding a border where
 * it has none.
 */
#include "automation/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

void HeadlessRunPlatform::ShowMessage(const std::string& text, MessageIcon) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), text.c_str());
    std::fflush(stderr);
    // SpectrumHeadlessMachine::Start compares this count to detect a failure.
    ++messagesShown;
}

bool HeadlessRunPlatform::OpenWaveDevice(std::string& errorText) {
    // The callback must therefore be set before the sound is opened.
    if (onFrameSound) return true;
    errorText = "a headless run has no sound device";
    return false;
}

int64_t HeadlessRunPlatform::Microseconds() {
    // A steady clock does not jump when the system time is changed; only differences between
    // readings mean anything.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HeadlessRunPlatform::BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                                      const uint32_t* palette, int sourceX, int sourceY,
                                      int sourceWidth, int sourceHeight, int, int) {
    // The buffer is cleared only on a change of size, since a blit may cover just part of it.
    if (bufferWidth != pictureWidth || bufferHeight != pictureHeight) {
        pictureWidth = bufferWidth;
        pictureHeight = bufferHeight;
        picture.assign(size_t(bufferWidth) * size_t(bufferHeight), 0);
    }
    for (int y = sourceY; y < sourceY + sourceHeight; ++y)
        for (int x = sourceX; x < sourceX + sourceWidth; ++x) {
            const size_t at = size_t(y) * size_t(bufferWidth) + size_t(x);
            picture[at] = palette[pixels[at] & 0x0F];
        }
}

RgbPicture HeadlessRunPlatform::Picture() const {
    constexpr int screenWidth = 256, screenHeight = 192, left = 12, top = 16, bottom = 12;
    if (pictureWidth != screenWidth || pictureHeight != screenHeight)
        return {pictureWidth, pictureHeight, picture};
    // 280 x 220 in all; the first screen pixel lands at index 16 * 280 + 12 = 4492.
    RgbPicture framed{screenWidth + 2 * left, screenHeight + top + bottom, {}};
    framed.colours.assign(size_t(framed.width) * size_t(framed.height), background);
    for (int y = 0; y < screenHeight; ++y)
        std::copy_n(picture.begin() + y * screenWidth, screenWidth,
                    framed.colours.begin() + (y + top) * framed.width + left);
    return framed;
}
