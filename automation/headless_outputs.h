#pragma once
// What a headless run has the desktop side write for it: the picture as a PNG file, encoded as
// File > Save Screenshot encodes it, and the sound as a WAV file, through the same output stage
// the window plays it with.
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture in the platform's colour values (red + 256 * green + 65536 * blue), top line first.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> colours;
    bool operator==(const RgbPicture&) const = default;
};

class HeadlessOutputs {
  public:
    virtual ~HeadlessOutputs() = default;
    // Each writes through the atomic writer: false with the reason, and any old file kept.
    virtual bool WritePng(const std::string& path, const RgbPicture& picture,
                          std::string& reason) = 0;
    virtual bool StartWav(const std::string& path, std::string& reason) = 0;
    // Each frame's sound while the WAV file is open.
    virtual void AddWavFrame(const FrameSound& sound) = 0;
    virtual bool FinishWav(std::string& reason) = 0;
};
