/*
 * Streams 16-bit samples into a WAV file behind a 44-byte header whose two sizes are filled in at
 * the end. Open writes the header and sets the block size that Append divides by, Append counts
 * what it passes on, and Finish turns that count into the sizes before it commits the file.
 */
#include "shell/wav_file.h"

#include <algorithm>
#include <array>
#include <bit>

static_assert(std::endian::native == std::endian::little, "samples are written as they lie");

namespace {
constexpr size_t headerSize = 44;
constexpr uint64_t riffSizeOffset = 4, dataSizeOffset = 40;

void Put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

std::array<uint8_t, 4> Bytes32(uint64_t value) {
    std::array<uint8_t, 4> bytes;
    Put32(bytes.data(), uint32_t(value));
    return bytes;
}
} // namespace

bool WavFileWriter::Open(const std::string& path, int rate, int channels, std::string& reason) {
    if (!file.Open(path, reason)) return false;
    dataBytes = 0;
    blockAlign = uint32_t(channels) * 2;
    // Sizes of 0 until the end: a file cut short still names its format.
    std::array<uint8_t, headerSize> header{'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                           'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    Put16(&header[22], uint32_t(channels));
    Put32(&header[24], uint32_t(rate));
    Put32(&header[28], uint32_t(rate) * blockAlign);
    Put16(&header[32], blockAlign);
    Put16(&header[34], 16);
    std::copy_n("data", 4, header.begin() + 36);
    return file.Write(header);
}

bool WavFileWriter::Append(std::span<const int16_t> samples) {
    // Room is cut to whole blocks so that the channels stay together: 7 bytes left with a block of
    // 4 take 4. The inner min keeps the unsigned subtraction from wrapping.
    const uint64_t room =
        (largestData - std::min(largestData, dataBytes)) / blockAlign * blockAlign;
    const uint64_t bytes = std::min<uint64_t>(samples.size_bytes(), room);
    dataBytes += bytes;
    const bool written =
        file.Write({reinterpret_cast<const uint8_t*>(samples.data()), size_t(bytes)});
    return written && bytes == samples.size_bytes();
}

bool WavFileWriter::Finish(std::string& reason) {
    // The RIFF size leaves out the file's first 8 bytes: 100 bytes of sound give 136.
    file.WriteAt(riffSizeOffset, Bytes32(headerSize - 8 + dataBytes));
    file.WriteAt(dataSizeOffset, Bytes32(dataBytes));
    return file.Commit(reason);
}
