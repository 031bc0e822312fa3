#pragma once
// The Spectrum as a headless run drives it: started for the model and timing mode asked for,
// files opened by their ending as File > Open opens them (a tape loading by itself), keys typed
// as the window types them, frames run one by one, and a stop address watched between
// instructions only while there is one.
#include "automation/headless_run.h"

class HeadlessRunPlatform;

class SpectrumHeadlessMachine : public HeadlessMachine {
  public:
    explicit SpectrumHeadlessMachine(HeadlessRunPlatform& platform) : platform(platform) {}
    ~SpectrumHeadlessMachine() override;

    bool Start(int model, bool exact, bool sound) override;
    bool Open(const std::string& path) override;
    bool Save(const std::string& path) override;
    bool StartTrace(const std::string& path, const std::string& labels) override;
    bool FinishTrace() override;
    bool ReadyForKeys() const override;
    void Type(const KeyStroke& stroke) override;
    bool RunFrame(std::optional<uint16_t> stopAt) override;
    void ShowPicture() override;
    uint8_t Peek(uint16_t address) const override;
    std::vector<uint8_t> ScreenMemory() const override;

  private:
    HeadlessRunPlatform& platform;
    // Frames the ROM takes to start before it reads the keys (the 48K tests its memory, the
    // 128 draws its menu), and frames of quiet after a tape's load.
    static constexpr int bootFrames = 150, settleFrames = 25;
    int framesToBoot = bootFrames;
    int quietFrames = 0;
};
