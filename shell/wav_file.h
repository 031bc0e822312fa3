#pragma once
// A WAV file of 16-bit PCM written as the sound comes, through the atomic writer: nothing
// appears under the file's name until it is finished, when the header gets its sizes.
#include "platform/atomic_file.h"

#include <cstdint>
#include <span>
#include <string>

class WavFileWriter {
  public:
    // As much sound as the format's 32-bit sizes describe (some 4 GB).
    static constexpr uint64_t formatLargestData = 0xFFFFFFFFull - 36;

    explicit WavFileWriter(uint64_t largestData = formatLargestData) : largestData(largestData) {}

    bool Open(const std::string& path, int rate, int channels, std::string& reason);
    bool IsOpen() const { return file.IsOpen(); }
    // Appends interleaved samples. False when the file failed (Finish tells why) or is full:
    // what would pass the largest size is left out.
    bool Append(std::span<const int16_t> samples);
    bool Full() const { return dataBytes + blockAlign > largestData; }
    uint64_t DataBytes() const { return dataBytes; }
    // Writes the sizes and puts the file in place; on failure nothing is left of it.
    bool Finish(std::string& reason);
    void Abandon() { file.Abandon(); }

  private:
    uint64_t largestData;
    uint64_t dataBytes = 0;
    uint32_t blockAlign = 2;
    AtomicFileWriter file;
};
