#pragma once
// The few desktop operations the emulation needs. The Qt shell implements them for the
// real window; tests use RecordingPlatform. Nothing here is called per instruction.
#include <cstdint>
#include <optional>
#include <string>

enum class MessageIcon { None, Exclamation };

inline constexpr char statusPartSeparator[] = "    ";

// One frame's sound for the output stage: the whole sample run as the sampling produced it,
// and how long the frame lasts in sample periods (the count plus the change of the sampling
// phase, so that consecutive frames join exactly) and in real time. For stereo, ayShares holds
// three bytes a sample: what AY channels A, B and C put into it; without them (nullptr) the
// whole sample sounds in the middle.
struct FrameSound {
    const uint8_t* samples;
    int count;
    double samplePeriods;
    int64_t realMicroseconds;
    const uint8_t* ayShares = nullptr;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Modal message box with an OK button and the application's name as title.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;

    // Main window. Colours are red + 256 * green + 65536 * blue.
    virtual uint32_t BackgroundColour() = 0;
    virtual void SetBackgroundColour(uint32_t colour) = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // The text is one or more parts (the model, the tape) joined by statusPartSeparator; a
    // narrow window may shorten each part.
    virtual void SetStatusText(const std::string& text) = 0;
    // A short remark shown in the strip for a few seconds in the text's place.
    virtual void ShowStatusNotice(const std::string& text) = 0;

    // Display target. pixels is a palette-index buffer of bufferWidth x bufferHeight, top
    // line first (the 256 x 192 screen, or the 320 x 240 frame with its border); palette
    // holds 16 colours. Copies the source rectangle scaled by whole factors to the same
    // place, scaled, in the picture.
    virtual void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                             const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight, int scaleX, int scaleY) = 0;
    virtual void SetPictureSize(int width, int height) = 0;
    // Where the picture's top left lies in the client area of the main window.
    virtual void SetPictureOrigin(int left, int top) = 0;
    // Client area of the main window around the picture, without menu bar and status strip.
    virtual void SetWindowClientWidth(int width) = 0;
    virtual void SetWindowClientHeight(int height) = 0;

    // Wave output: 22 050 Hz, mono, unsigned 8-bit. Open reports failure with a text.
    virtual bool OpenWaveDevice(std::string& errorText) = 0;
    virtual void WriteWaveBuffer(const uint8_t* data, int length) = 0;
    virtual void ResetWaveDevice() = 0;
    virtual void CloseWaveDevice() = 0;
    // The output stage of an open device: each frame paced against real time hands over its
    // whole sample run, to be played in exactly the frame's real time.
    virtual void PlayFrameSound(const FrameSound& sound) = 0;
    // How far the sound queued ahead of the device lies above (positive) or below the level
    // the stage keeps, in microseconds; nothing while the device plays no machine sound.
    virtual std::optional<int32_t> WaveQueueExcess() = 0;

    // A steady clock in microseconds.
    virtual int64_t Microseconds() = 0;
    // Waits until a time on the clock, handling the window's events as they come. Returns
    // when the time has come, or earlier once events were handled: the caller looks again at
    // what they may have changed.
    virtual void WaitForEventsUntil(int64_t microseconds) = 0;
    virtual void BeginTimerPeriod() = 0;
    virtual void EndTimerPeriod() = 0;

    // Per-user settings: text values by application, section and key.
    virtual std::string GetSetting(const std::string& application, const std::string& section,
                                   const std::string& key, const std::string& defaultValue) = 0;
    virtual void SaveSetting(const std::string& application, const std::string& section,
                             const std::string& key, const std::string& value) = 0;

    // Lets the windowing system process pending events; called once per frame.
    virtual void ProcessEvents() = 0;
    // Waits for events and processes them, while the machine stands still (paused).
    virtual void WaitForEvents() = 0;

    // The folder that holds the executable, without a trailing separator.
    virtual std::string ProgramFolder() = 0;
};

// The platform the emulation talks to; set once at start-up (or by a test).
extern Platform* currentPlatform;
