#pragma once
// The window as frames that are not shown see it, while frames run ahead (spectrum/run_ahead.h):
// their pictures are held back, since the picture of the last frame ahead is shown whole in
// their place. A frame run ahead also keeps its sound, messages, notices and caption to itself:
// they are the real timeline's to give when it gets there. Neither ever handles the window's
// events. The status strip's text goes through, as the devices show it only when it changes and
// so must see what they showed.
#include "platform/platform.h"

class UnshownFramePlatform : public Platform {
  public:
    UnshownFramePlatform(Platform& window, bool ahead) : window(window), ahead(ahead) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override {
        if (!ahead) window.ShowMessage(text, icon);
    }
    uint32_t BackgroundColour() override { return window.BackgroundColour(); }
    void SetBackgroundColour(uint32_t colour) override {
        if (!ahead) window.SetBackgroundColour(colour);
    }
    void SetCaption(const std::string& text) override {
        if (!ahead) window.SetCaption(text);
    }
    void SetStatusText(const std::string& text) override { window.SetStatusText(text); }
    void ShowStatusNotice(const std::string& text) override {
        if (!ahead) window.ShowStatusNotice(text);
    }
    void BlitPicture(const uint8_t*, int, int, const uint32_t*, int, int, int, int, int,
                     int) override {}
    void SetPictureSize(int width, int height) override { window.SetPictureSize(width, height); }
    void SetPictureOrigin(int left, int top) override { window.SetPictureOrigin(left, top); }
    void SetWindowClientWidth(int width) override { window.SetWindowClientWidth(width); }
    void SetWindowClientHeight(int height) override { window.SetWindowClientHeight(height); }
    bool OpenWaveDevice(std::string& errorText) override {
        return window.OpenWaveDevice(errorText);
    }
    void WriteWaveBuffer(const uint8_t* data, int length) override {
        if (!ahead) window.WriteWaveBuffer(data, length);
    }
    void ResetWaveDevice() override {
        if (!ahead) window.ResetWaveDevice();
    }
    void CloseWaveDevice() override { window.CloseWaveDevice(); }
    void PlayFrameSound(const FrameSound& sound) override {
        if (!ahead) window.PlayFrameSound(sound);
    }
    std::optional<int32_t> WaveQueueExcess() override { return window.WaveQueueExcess(); }
    int64_t Microseconds() override { return window.Microseconds(); }
    void WaitForEventsUntil(int64_t) override {}
    void BeginTimerPeriod() override { window.BeginTimerPeriod(); }
    void EndTimerPeriod() override { window.EndTimerPeriod(); }
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override {
        return window.GetSetting(application, section, key, defaultValue);
    }
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override {
        window.SaveSetting(application, section, key, value);
    }
    void ProcessEvents() override {}
    void WaitForEvents() override {}
    std::string ProgramFolder() override { return window.ProgramFolder(); }

  private:
    Platform& window;
    bool ahead;
};
