#pragma once
// A platform that shows nothing, sleeps for nothing and remembers every call.
#include "platform/platform.h"

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

class RecordingPlatform : public Platform {
  public:
    struct Message {
        std::string text;
        MessageIcon icon;
    };
    struct Blit {
        int sourceX, sourceY, sourceWidth, sourceHeight, scaleX, scaleY;
        int bufferWidth, bufferHeight;
    };
    struct PlayedFrame {
        std::vector<uint8_t> samples;
        double samplePeriods;
        int64_t realMicroseconds;
        std::vector<uint8_t> ayShares; // three a sample, or none
    };

    std::vector<Message> messages;
    uint32_t backgroundColour = 0;
    int backgroundChanges = 0;
    std::string caption;
    std::string statusText;
    std::vector<std::string> statusNotices;
    std::vector<Blit> blits;
    // The picture as the last blits left it, at 1x: palette indices, the blitted buffer's
    // shape (256 x 192 until another shape is blitted).
    std::vector<uint8_t> picture = std::vector<uint8_t>(256 * 192, 0);
    int pictureBufferWidth = 256, pictureBufferHeight = 192;
    int pictureWidth = 0, pictureHeight = 0;
    int pictureLeft = 0, pictureTop = 0;
    int clientWidth = 0, clientHeight = 0;

    bool waveOpen = false;
    bool waveOpenFails = false;
    std::string waveOpenError = "No audio device";
    std::vector<std::vector<uint8_t>> waveWrites;
    int waveResets = 0;
    int waveCloses = 0;
    std::vector<PlayedFrame> playedFrames;
    std::optional<int32_t> waveQueueExcess; // what the output stage reports

    int64_t clock = 0;           // microseconds
    int64_t oversleep = 0;       // every sleep ends this much late, as on a busy system
    std::vector<int64_t> sleeps; // how long each wait that ran to its time lasted, microseconds
    // While set, an event arrives this often (microseconds) during a wait, which then ends
    // early with onEventWhileWaiting run, as the window's handlers would run.
    int64_t eventInterval = 0;
    std::function<void()> onEventWhileWaiting;
    int eventsWhileWaiting = 0;
    int timerPeriodDepth = 0;

    std::map<std::tuple<std::string, std::string, std::string>, std::string> settings;
    int settingWrites = 0;

    int processEventsCalls = 0;
    // Runs inside ProcessEvents, as the window's event handlers would.
    std::function<void()> onProcessEvents;
    int waitForEventsCalls = 0;
    // Runs inside WaitForEvents: a test that pauses the machine unpauses it here.
    std::function<void()> onWaitForEvents;

    std::string programFolder = ".";

    void Clear() { *this = RecordingPlatform(); }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    uint32_t BackgroundColour() override { return backgroundColour; }
    void SetBackgroundColour(uint32_t colour) override;
    void SetCaption(const std::string& text) override { caption = text; }
    void SetStatusText(const std::string& text) override { statusText = text; }
    void ShowStatusNotice(const std::string& text) override { statusNotices.push_back(text); }
    void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                     const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, int scaleX, int scaleY) override;
    void SetPictureSize(int width, int height) override;
    void SetPictureOrigin(int left, int top) override {
        pictureLeft = left;
        pictureTop = top;
    }
    void SetWindowClientWidth(int width) override { clientWidth = width; }
    void SetWindowClientHeight(int height) override { clientHeight = height; }
    bool OpenWaveDevice(std::string& errorText) override;
    void WriteWaveBuffer(const uint8_t* data, int length) override;
    void ResetWaveDevice() override { ++waveResets; }
    void CloseWaveDevice() override;
    void PlayFrameSound(const FrameSound& sound) override;
    std::optional<int32_t> WaveQueueExcess() override { return waveQueueExcess; }
    int64_t Microseconds() override { return clock; }
    void WaitForEventsUntil(int64_t microseconds) override;
    void BeginTimerPeriod() override { ++timerPeriodDepth; }
    void EndTimerPeriod() override { --timerPeriodDepth; }
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override;
    void SaveSetting(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& value) override;
    void ProcessEvents() override;
    void WaitForEvents() override;
    std::string ProgramFolder() override { return programFolder; }
};
