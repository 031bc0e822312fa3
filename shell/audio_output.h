#pragma once
// The wave device on Qt Multimedia: a QAudioSink in push mode on the default output, 16-bit
// signed at 48 000 Hz (44 100 Hz where the device prefers it), mono or, for the stereo modes,
// two channels, fed by the output stage with each frame's sound. The queue toward the device is
// kept short and never runs dry: when frames stop coming (a dialog, a menu, a pause) the sound
// fades out and silence follows.
#include "shell/audio_stage.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAudioSink;
class QIODevice;

// What every output plays at: a volume of 0 to 100 and the mute, as the Options menu sets them.
struct OutputVolume {
    int volume = 100;
    bool muted = false;
};
extern OutputVolume outputVolume;

// Sees the sound exactly as the device takes it, for a recording of what is heard.
class SoundTap {
  public:
    virtual ~SoundTap() = default;
    // Samples at SampleRate(), Channels() of them interleaved per sample period.
    virtual void Take(std::span<const int16_t> samples) = 0;
    // The device closes: no more sound comes. The tap is detached already.
    virtual void OutputClosed() = 0;
};

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default output device, with two channels for a stereo mode where it takes
    // them (the mono mix where it does not); on failure errorText says why.
    bool Open(std::string& errorText);
    // Where the AY's channels sound. False when the open device has to be opened again for
    // it (the channel count changes); the mode is kept either way for the next Open.
    bool SetStereoMode(StereoMode mode);
    StereoMode Stereo() const { return stereoMode; }
    // Queues one frame's sound, to be played in exactly the frame's real time.
    void PlayFrame(const FrameSound& sound);
    // Fades out what plays and drops what waits; the next frame fades in.
    void Reset();
    // Fades out, lets the fade play, and closes the device.
    void Close();
    // Moves waiting sound into the device, and fills in silence (after a fade) when frames
    // have stopped coming. Called between frames, while sleeping and from a timer.
    void Feed();
    // How far the queue stood above (positive) or below the level kept, in microseconds, when
    // the last frame came; nothing while the device is closed or no frames come.
    std::optional<int32_t> QueueExcess() const;
    // Sound queued toward the device now, in microseconds: all of it, and the part that has not
    // reached the sound server yet.
    int64_t QueuedMicroseconds() const;
    int64_t PendingMicroseconds() const;
    int SampleRate() const;
    int Channels() const { return channels; }
    // One tap at a time; nullptr detaches it.
    void SetTap(SoundTap* newTap) { tap = newTap; }

  private:
    // In sample periods (Channels() samples each), here and below.
    qsizetype QueuedSamples() const;
    qsizetype PendingSamples() const;
    qsizetype FrameBytes() const; // of one sample period
    void Interrupt();
    void MoveToSink();

    std::unique_ptr<QAudioSink> audioSink;
    QIODevice* audioDevice = nullptr;
    std::unique_ptr<AudioStage> stage;
    // Sound the sink had no room for yet, interleaved.
    std::vector<int16_t> audioPending;
    std::array<int16_t, 2> lastWritten{}; // the last sample period the sink took
    int channels = 1;
    StereoMode stereoMode = StereoMode::Mono;
    int channelsAsked = 1; // what the mode at Open wanted
    SoundTap* tap = nullptr;
    std::optional<qsizetype> levelAtFrame; // QueuedSamples() when the last frame came
    double averageLevel = 0;               // of QueuedSamples() as frames come
    // Keeps feeding the sink while Qt processes events (in dialogs and menus too).
    QTimer audioFeedTimer;
};
