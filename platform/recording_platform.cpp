/*
 * Stands in for window, sound device and clock: calls append to lists, bump counters or overwrite
 * fields that can be read back afterwards. Time is the clock field, which these methods move only
 * in WaitForEventsUntil, so a wait returns without real delay. Fields set beforehand choose a
 * failing sound device, late wake-ups and events that cut a wait short.
 */
#include "platform/recording_platform.h"

void RecordingPlatform::ShowMessage(const std::string& text, MessageIcon icon) {
    messages.push_back({text, icon});
}

void RecordingPlatform::SetBackgroundColour(uint32_t colour) {
    backgroundColour = colour;
    ++backgroundChanges;
}

void RecordingPlatform::BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                                    const uint32_t*, int sourceX, int sourceY, int sourceWidth,
                                    int sourceHeight, int scaleX, int scaleY) {
    blits.push_back(
        {sourceX, sourceY, sourceWidth, sourceHeight, scaleX, scaleY, bufferWidth, bufferHeight});
    // A new buffer shape starts from index 0 throughout, because offsets computed with the old
    // width would land on other pixels.
    if (bufferWidth != pictureBufferWidth || bufferHeight != pictureBufferHeight) {
        picture.assign(size_t(bufferWidth) * bufferHeight, 0);
        pictureBufferWidth = bufferWidth;
        pictureBufferHeight = bufferHeight;
    }
    // Nothing is clipped, so the rectangle must lie inside the buffer; pixels outside it keep what
    // earlier blits left.
    for (int y = sourceY; y < sourceY + sourceHeight; ++y)
        for (int x = sourceX; x < sourceX + sourceWidth; ++x)
            picture[y * bufferWidth + x] = pixels[y * bufferWidth + x];
}

void RecordingPlatform::SetPictureSize(int width, int height) {
    pictureWidth = width;
    pictureHeight = height;
}

bool RecordingPlatform::OpenWaveDevice(std::string& errorText) {
    if (waveOpenFails) {
        errorText = waveOpenError;
        return false;
    }
    waveOpen = true;
    return true;
}

void RecordingPlatform::WriteWaveBuffer(const uint8_t* data, int length) {
    waveWrites.emplace_back(data, data + length);
}

void RecordingPlatform::CloseWaveDevice() {
    waveOpen = false;
    ++waveCloses;
}

void RecordingPlatform::PlayFrameSound(const FrameSound& sound) {
    // The samples are copied, so the record outlives the caller's buffers.
    playedFrames.push_back(
        {std::vector<uint8_t>(sound.samples, sound.samples + sound.count), sound.samplePeriods,
         sound.realMicroseconds,
         sound.ayShares ? std::vector<uint8_t>(sound.ayShares, sound.ayShares + 3 * sound.count)
                        : std::vector<uint8_t>()});
}

void RecordingPlatform::WaitForEventsUntil(int64_t microseconds) {
    if (microseconds <= clock) return;
    // With clock 1000, interval 300 and target 2000, three calls return at 1300, 1600 and 1900;
    // the fourth sleeps the last 100, plus oversleep. An event due exactly at the target does not
    // fire.
    if (eventInterval > 0 && clock + eventInterval < microseconds) {
        clock += eventInterval;
        ++eventsWhileWaiting;
        if (onEventWhileWaiting) onEventWhileWaiting();
        return;
    }
    sleeps.push_back(microseconds - clock + oversleep);
    clock = microseconds + oversleep;
}

std::string RecordingPlatform::GetSetting(const std::string& application,
                                          const std::string& section, const std::string& key,
                                          const std::string& defaultValue) {
    // Looking up with find keeps a read from adding an entry to settings.
    auto found = settings.find({application, section, key});
    return found == settings.end() ? defaultValue : found->second;
}

void RecordingPlatform::SaveSetting(const std::string& application, const std::string& section,
                                    const std::string& key, const std::string& value) {
    settings[{application, section, key}] = value;
    ++settingWrites;
}

void RecordingPlatform::ProcessEvents() {
    ++processEventsCalls;
    if (onProcessEvents) onProcessEvents();
}

void RecordingPlatform::WaitForEvents() {
    ++waitForEventsCalls;
    if (onWaitForEvents) onWaitForEvents();
}
