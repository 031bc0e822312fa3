#pragma once
// The platform layer on Qt: the main window's picture, border, caption and status strip,
// message boxes, the settings store, the clock and the event processing.
#include "platform/platform.h"
#include "shell/audio_output.h"
#include "shell/settings_file.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>

class MainWindow;

class QtPlatform : public Platform {
  public:
    QtPlatform();
    // The drawing target; until a window is attached the window operations do nothing.
    void AttachWindow(MainWindow* window);

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    uint32_t BackgroundColour() override;
    void SetBackgroundColour(uint32_t colour) override;
    void SetCaption(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void ShowStatusNotice(const std::string& text) override;
    void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                     const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, int scaleX, int scaleY) override;
    void SetPictureSize(int width, int height) override;
    void SetPictureOrigin(int left, int top) override;
    void SetWindowClientWidth(int width) override;
    void SetWindowClientHeight(int height) override;
    bool OpenWaveDevice(std::string& errorText) override;
    void WriteWaveBuffer(const uint8_t* data, int length) override;
    void ResetWaveDevice() override;
    void CloseWaveDevice() override;
    void PlayFrameSound(const FrameSound& sound) override;
    std::optional<int32_t> WaveQueueExcess() override;
    int64_t Microseconds() override;
    void WaitForEventsUntil(int64_t microseconds) override;
    void BeginTimerPeriod() override {}
    void EndTimerPeriod() override {}
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override;
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override;
    void ProcessEvents() override;
    void WaitForEvents() override;
    std::string ProgramFolder() override;

    AudioOutput& Audio() { return audioOutput; }
    // Called once at the end of every frame the machine runs, once the frame's picture is
    // drawn and before the events are processed; an empty function removes it.
    void SetFrameObserver(std::function<void()> observer);

  private:
    void TellSettingsProblem();

    QPointer<MainWindow> mainWindow;
    AudioOutput audioOutput;
    std::function<void()> frameObserver;
    int32_t observedFrame = 0; // the frame count when the observer last ran
    QTimer wakeTimer; // ends a wait for events when the frame is due
    SettingsFile settingsFile;
};

// The platform in use as the Qt one, or nullptr where another is installed.
QtPlatform* CurrentQtPlatform();
