#pragma once
// The desktop as a run of frames off the real timeline sees it (run-ahead): the picture goes
// to the window, since showing it is the point, but nothing else does. Its sound, messages,
// notices, status and caption are the real timeline's to give when it gets there, and a side
// run never handles the window's events.
#include "platform/platform.h"

class SideRunPlatform : public Platform {
  public:
    explicit SideRunPlatform(Platform& window) : window(window) {}

    void ShowMessage(const std::string&, MessageIcon) override {}
    uint32_t BackgroundColour() override { return window.BackgroundColour(); }
    void SetBackgroundColour(uint32_t colour) override { window.SetBackgroundColour(colour); }
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ShowStatusNotice(const std::string&) override {}
    void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                     const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, int scaleX, int scaleY) override {
        window.BlitPicture(pixels, bufferWidth, bufferHeight, palette, sourceX, sourceY,
                           sourceWidth, sourceHeight, scaleX, scaleY);
    }
    void SetPictureSize(int width, int height) override { window.SetPictureSize(width, height); }
    void SetPictureOrigin(int left, int top) override { window.SetPictureOrigin(left, top); }
    void SetWindowClientWidth(int width) override { window.SetWindowClientWidth(width); }
    void SetWindowClientHeight(int height) override { window.SetWindowClientHeight(height); }
    bool OpenWaveDevice(std::string& errorText) override {
        return window.OpenWaveDevice(errorText);
    }
    void WriteWaveBuffer(const uint8_t*, int) override {}
    void ResetWaveDevice() override {}
    void CloseWaveDevice() override { window.CloseWaveDevice(); }
    void PlayFrameSound(const FrameSound&) override {}
    std::optional<int32_t> WaveQueueExcess() override { return std::nullopt; }
    int64_t Microseconds() override { return window.Microseconds(); }
    void WaitForEventsUntil(int64_t) override {}
    void BeginTimerPeriod() override {}
    void EndTimerPeriod() override {}
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override {
        return window.GetSetting(application, section, key, defaultValue);
    }
    void SaveSetting(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
    void ProcessEvents() override {}
    void WaitForEvents() override {}
    std::string ProgramFolder() override { return window.ProgramFolder(); }

  private:
    Platform& window;
};
