#pragma once
// A headless run's PNG and WAV files, written with Qt's PNG encoder and the window's output
// stage. Needs no application object and no display.
#include "automation/headless_outputs.h"
#include "shell/audio_stage.h"
#include "shell/wav_file.h"

#include <QImage>

#include <optional>

// The picture as the screenshot writer takes it.
QImage ImageFromPicture(const RgbPicture& picture);

class QtHeadlessOutputs : public HeadlessOutputs {
  public:
    static constexpr int wavRate = 44100;

    bool WritePng(const std::string& path, const RgbPicture& picture, std::string& reason) override;
    bool StartWav(const std::string& path, std::string& reason) override;
    void AddWavFrame(const FrameSound& sound) override;
    bool FinishWav(std::string& reason) override;

  private:
    WavFileWriter wav;
    std::optional<AudioStage> stage;
    std::vector<int16_t> samples;
    bool wavStopped = false;
};
