#pragma once
// The platform of a headless run: no window and no settings store (every setting reads as its
// default, so a run is the same on every machine), messages on standard error, a real clock,
// the picture kept at 1x as the window would show it, and for a wave device each frame's sound
// handed to whoever takes it.
#include "automation/headless_outputs.h"
#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

class HeadlessRunPlatform : public Platform {
  public:
    explicit HeadlessRunPlatform(std::string programName, std::string programFolder)
        : programName(std::move(programName)), programFolder(std::move(programFolder)) {}

    // Takes each frame's sound; without it there is no wave device.
    std::function<void(const FrameSound&)> onFrameSound;
    int MessagesShown() const { return messagesShown; }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    uint32_t BackgroundColour() override { return background; }
    void SetBackgroundColour(uint32_t colour) override { background = colour; }
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ShowStatusNotice(const std::string&) override {}
    // Kept at 1x, whatever the scale.
    void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                     const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, int scaleX, int scaleY) override;
    void SetPictureSize(int, int) override {}
    void SetPictureOrigin(int, int) override {}
    void SetWindowClientWidth(int) override {}
    void SetWindowClientHeight(int) override {}
    bool OpenWaveDevice(std::string& errorText) override;
    void WriteWaveBuffer(const uint8_t*, int) override {}
    void ResetWaveDevice() override {}
    void CloseWaveDevice() override {}
    void PlayFrameSound(const FrameSound& sound) override {
        if (onFrameSound) onFrameSound(sound);
    }
    std::optional<int32_t> WaveQueueExcess() override { return {}; }
    int64_t Microseconds() override;
    void WaitForEventsUntil(int64_t) override {}
    void BeginTimerPeriod() override {}
    void EndTimerPeriod() override {}
    std::string GetSetting(const std::string&, const std::string&, const std::string&,
                           const std::string& defaultValue) override {
        return defaultValue;
    }
    void SaveSetting(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
    void ProcessEvents() override {}
    void WaitForEvents() override {} // a headless run never pauses
    std::string ProgramFolder() override { return programFolder; }

    // The picture with its border at 1x, as File > Save Screenshot writes it: the 256 x 192
    // picture on its border of 12 px left and right, 16 above and 12 below, or the exact
    // mode's frame, which holds its border.
    RgbPicture Picture() const;

  private:
    std::string programName;
    std::string programFolder;
    uint32_t background = 0;
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint32_t> picture; // the last buffer blitted, in colours
    int messagesShown = 0;
};
