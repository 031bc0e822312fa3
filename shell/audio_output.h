#pragma once
// The wave device on Qt Multimedia: a QAudioSink in push mode on the default output,
// 22 050 Hz, mono, unsigned 8-bit.
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAudioSink;
class QIODevice;

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default output device; on failure errorText says why.
    bool Open(std::string& errorText);
    // Queues the bytes unless a second of sound is queued already, so that a machine running
    // faster than real time neither blocks nor builds up latency; never waits.
    void Write(const uint8_t* data, int length);
    // Drops everything queued; the device stays open for the next Write.
    void Reset();
    void Close();
    // How far the queue lies above (positive) or below the middle of the band it is kept in,
    // in microseconds of sound; nothing while the device is closed.
    std::optional<int32_t> QueueExcess();

  private:
    // Moves as much of the pending sound into the sink as it has room for.
    void FeedSink();

    std::unique_ptr<QAudioSink> audioSink;
    QIODevice* audioDevice = nullptr;
    // Sound the sink had no room for yet. Sound servers take their data in bursts, so the
    // sink alone would refuse buffers at real speed now and then.
    std::vector<uint8_t> audioPending;
    // Keeps feeding the sink between frames, whenever Qt processes events.
    QTimer audioFeedTimer;
};
