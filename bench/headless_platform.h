#pragma once
// The benchmarks' machine runs unpaced against a platform that does nothing (the wave device
// accepts every buffer and throws it away), so the figures are the emulation's own.
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "platform/platform.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/reset.h"

#include <chrono>
#include <cstdio>
#include <cstring>

class HeadlessPlatform : public Platform {
  public:
    int framesLeft = 0; // ProcessEvents stops the machine when these have run
    int messages = 0;
    bool printMessages = true; // to stderr, so that a benchmark shows why it fell short

    void ShowMessage(const std::string& text, MessageIcon) override {
        if (printMessages) std::fprintf(stderr, "%s\n", text.c_str());
        ++messages;
    }
    uint32_t BackgroundColour() override { return background; }
    void SetBackgroundColour(uint32_t colour) override { background = colour; }
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ShowStatusNotice(const std::string&) override {}
    void BlitPicture(const uint8_t*, int, int, const uint32_t*, int, int, int, int, int,
                     int) override {}
    void SetPictureSize(int, int) override {}
    void SetPictureOrigin(int, int) override {}
    void SetWindowClientWidth(int) override {}
    void SetWindowClientHeight(int) override {}
    bool OpenWaveDevice(std::string&) override { return true; }
    void WriteWaveBuffer(const uint8_t*, int) override {}
    void ResetWaveDevice() override {}
    void CloseWaveDevice() override {}
    void PlayFrameSound(const FrameSound&) override {}
    std::optional<int32_t> WaveQueueExcess() override { return {}; }
    int64_t Microseconds() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void WaitForEventsUntil(int64_t) override {}
    void BeginTimerPeriod() override {}
    void EndTimerPeriod() override {}
    std::string GetSetting(const std::string&, const std::string&, const std::string&,
                           const std::string& defaultValue) override {
        return defaultValue;
    }
    void SaveSetting(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
    void ProcessEvents() override {
        if (--framesLeft <= 0) machineStopRequested = true;
    }
    void WaitForEvents() override {}
    // The build stages the free 48K ROM here as spectrum.rom.
    std::string ProgramFolder() override { return MIRELT_BINARY_DIR "/bin"; }

  private:
    uint32_t background = 0;
};

inline HeadlessPlatform headlessPlatform;

// A freshly reset machine of the given model, unpaced, with cleared memory and the whole
// screen due for drawing. Messages from here on are counted in headlessPlatform.
inline void StartHeadlessMachine(int32_t model, bool printMessages = true) {
    currentPlatform = &headlessPlatform;
    headlessPlatform.messages = 0;
    headlessPlatform.printMessages = printMessages;
    std::memset(memory.banks, 0, sizeof memory.banks);
    BuildColourTables();
    BuildScreenAddrTable();
    SetDisplaySize(256, 192);
    BuildParityTable();
    interruptDelay = 0;
    ResetMachine();
    SelectModel(Model(model));
    MarkAllDirty();
    ReleaseAllKeys();
}

inline void RunHeadlessFrames(int frames) {
    headlessPlatform.framesLeft = frames;
    machineStopRequested = false;
    RunMachine();
    machineStopRequested = false;
}
