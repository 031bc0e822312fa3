#pragma once
// An animated GIF written frame by frame with giflib: the 16 Spectrum colours as the one
// palette, each frame after the first stored as the rectangle that changed (the rest is left
// in place), and the animation looping.
#include "platform/atomic_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifEncoder {
  public:
    GifEncoder() = default;
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Starts the file of width x height pixels in `file`; palette colours are red + 256 *
    // green + 65536 * blue. After a failure here or later the encoder is closed and can
    // begin again.
    bool Begin(AtomicFileWriter& file, int width, int height,
               const std::array<uint32_t, 16>& palette, std::string& reason);
    // A frame of width x height palette indices, top line first, shown for `hundredths` of a
    // second.
    bool AddFrame(const uint8_t* pixels, int hundredths, std::string& reason);
    // Writes the trailer; the file is then the caller's to commit.
    bool End(std::string& reason);

  private:
    bool Failed(int error, std::string& reason);

    GifFileType* gif = nullptr;
    int width = 0, height = 0;
    bool first = true;
    std::vector<uint8_t> shown; // the picture as the frames so far leave it
    std::vector<uint8_t> line;  // giflib masks the line it is given in place
};
