#pragma once
// Records the sound as the output device takes it (shell/audio_output.h) into a WAV file at
// the device's rate and channel count. The file is put in place when the recording finishes.
#include "shell/audio_output.h"
#include "shell/wav_file.h"

#include <functional>
#include <string>

class SoundRecorder : public SoundTap {
  public:
    explicit SoundRecorder(uint64_t largestData = WavFileWriter::formatLargestData)
        : wav(largestData) {}

    // False with the reason when the target's folder takes no file.
    bool Start(const std::string& path, int rate, int channels, std::string& reason);
    bool Running() const { return wav.IsOpen(); }
    // It stopped taking sound by itself: the device closed, the file is as large as a WAV file
    // can be, or a write failed. onEnded is called once when that happens.
    bool Ended() const { return ended; }
    bool Full() const { return wav.Full(); }
    std::function<void()> onEnded;
    // Puts the file in place; on failure no file is left.
    bool Finish(std::string& reason);

    void Take(std::span<const int16_t> samples) override;
    void OutputClosed() override;

  private:
    void End();

    WavFileWriter wav;
    bool ended = false;
};
