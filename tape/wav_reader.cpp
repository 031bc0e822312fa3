/*
 * Turns a WAV recording into tape blocks in two passes over its samples. ReadFormat first finds
 * the sample format and the sound; the first pass then picks one channel and measures how loud it
 * gets. The second pass feeds that channel to an edge detector whose threshold comes from the
 * first, and the times between edges go as pulses to a decoder that works on a TzxBuilder. The
 * finished image is parsed by ReadTapeImage. Files and memory are read through the same
 * ByteSource, and the sound is held only a piece at a time on its way through.
 */
#include "tape/wav_reader.h"

#include "platform/user_file.h"
#include "tape/edge_decoder.h"
#include "tape/edge_detector.h"
#include "tape/tape_reader.h"
#include "tape/tzx_builder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t recordingRate = 350000;
constexpr uint32_t lowestRate = 8000, highestRate = 1000000;
constexpr size_t pieceSize = 1u << 20;
// No edge is smaller than this (about 1.2 % of full scale), nor than this share of the
// recording's loudest signal.
constexpr double quietestEdge = 400, quietShare = 0.25;

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Fills out from offset, which lies within the size with all of out.
    virtual bool Read(uint64_t offset, std::span<uint8_t> out, std::string& reason) = 0;
};

class SpanSource : public ByteSource {
  public:
    explicit SpanSource(std::span<const uint8_t> bytes) : bytes(bytes) {}
    uint64_t Size() const override { return bytes.size(); }
    bool Read(uint64_t offset, std::span<uint8_t> out, std::string&) override {
        std::copy_n(bytes.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }

  private:
    std::span<const uint8_t> bytes;
};

std::string SystemError(const char* what, int error) {
    return std::string("it could not be ") + what + " (" + std::strerror(error) + ")";
}

// A regular file, opened without waiting on what might not be one (a FIFO, a device).
class FileSource : public ByteSource {
  public:
    ~FileSource() override {
        if (fd >= 0) close(fd);
    }
    bool Open(const std::string& path, std::string& reason) {
        if (std::optional<std::string> why = WhyNotARegularFile(path)) {
            reason = *why;
            return false;
        }
        do
            fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            reason = SystemError("opened", errno);
            return false;
        }
        // The path was checked by name before, but it may lead elsewhere by now, so the open file
        // itself is examined.
        struct stat status;
        if (fstat(fd, &status) != 0) {
            reason = SystemError("examined", errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            reason = "it is not a regular file";
            return false;
        }
        // The size is fixed here: a file that grows is read up to this point, and one that shrinks
        // below what is needed makes Read fail.
        size = uint64_t(status.st_size);
        return true;
    }
    uint64_t Size() const override { return size; }
    bool Read(uint64_t offset, std::span<uint8_t> out, std::string& reason) override {
        // pread may deliver less than was asked or be interrupted by a signal, so it is repeated
        // until out is full.
        for (size_t done = 0; done < out.size();) {
            const ssize_t got =
                pread(fd, out.data() + done, out.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = SystemError("read", errno);
                return false;
            }
            if (got == 0) {
                reason = "it became shorter while it was read";
                return false;
            }
            done += size_t(got);
        }
        return true;
    }

  private:
    int fd = -1;
    uint64_t size = 0;
};

// Works down from the last byte, the most significant: 44 AC 00 00 gives 0xAC44, or 44100. The
// result holds at most 4 bytes.
uint32_t Little(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

struct WavFormat {
    uint32_t channels = 0, rate = 0, frameSize = 0, sampleSize = 0;
    bool floating = false;
    uint64_t dataOffset = 0, frames = 0;
};

// The format and where the sound lies, from the chunks.
bool ReadFormat(ByteSource& source, WavFormat& format, std::string& reason) {
    uint8_t head[12];
    if (source.Size() < 12 || !source.Read(0, head, reason)) {
        if (reason.empty()) reason = "it is too short for a WAV recording";
        return false;
    }
    if (std::memcmp(head, "RF64", 4) == 0) {
        reason = "it is an RF64 recording (made for sound of over 4 GB), which is not read";
        return false;
    }
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        reason = "it is not a WAV recording (it does not start with RIFF and WAVE)";
        return false;
    }
    bool haveFormat = false;
    uint16_t tag = 0, bits = 0;
    // The loop is left below as soon as at reaches the end, so this subtraction cannot wrap.
    for (uint64_t at = 12; source.Size() - at >= 8;) {
        uint8_t chunk[8];
        if (!source.Read(at, chunk, reason)) return false;
        const uint32_t size = Little(chunk + 4, 4);
        const uint64_t left = source.Size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[40] = {};
            if (size < 16 || left < 16) {
                reason = "its format chunk is too short";
                return false;
            }
            if (!source.Read(at + 8, {f, size_t(std::min<uint64_t>({size, left, 40}))}, reason))
                return false;
            tag = uint16_t(Little(f, 2));
            format.channels = Little(f + 2, 2);
            format.rate = Little(f + 4, 4);
            format.frameSize = Little(f + 12, 2);
            bits = uint16_t(Little(f + 14, 2));
            // The extensible format names the real one in its sub-format's first bytes.
            if (tag == 0xFFFE && size >= 40) tag = uint16_t(Little(f + 24, 2));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                reason = "its sound comes before its format chunk";
                return false;
            }
            // Recorders that never finished their file leave the size 0 or all ones.
            const uint64_t length =
                size == 0 || size == 0xFFFFFFFF ? left : std::min<uint64_t>(size, left);
            format.dataOffset = at + 8;
            // A frame cut off at the end is dropped: 10 bytes of 4-byte frames make 2. A frame
            // size of 0 gives no frames here and is refused further down.
            format.frames = format.frameSize ? length / format.frameSize : 0;
            break;
        }
        // Chunks are padded to an even length: one of 25 bytes takes 8 + 25 + 1 = 34. The sum is
        // made in 64 bits, so a size near 4 GB does not wrap it.
        at += 8 + uint64_t(size) + (size & 1);
        if (at >= source.Size()) break;
    }
    if (!haveFormat) {
        reason = "it has no format chunk";
        return false;
    }
    // Sound cannot begin before byte 20, after the file's head and a chunk's own, so 0 can stand
    // for a missing data chunk.
    if (format.dataOffset == 0) {
        reason = "it has no sound (no data chunk)";
        return false;
    }
    format.floating = tag == 3;
    format.sampleSize = (bits + 7u) / 8;
    const bool integer = tag == 1 && bits >= 1 && bits <= 32;
    const bool floating = tag == 3 && (bits == 32 || bits == 64);
    if (!integer && !floating) {
        reason = "its sound is stored as format " + std::to_string(tag) + " with " +
                 std::to_string(bits) + "-bit samples; only PCM and floating-point sound is read";
        return false;
    }
    if (format.channels == 0) {
        reason = "it has no channels";
        return false;
    }
    // With at least one channel and one byte a sample ensured above, this also rules out a frame
    // size of 0, which ForEachFrame divides by, and it keeps each channel's sample inside its
    // frame.
    if (format.frameSize < format.channels * format.sampleSize) {
        reason = "its sample frames are shorter than its channels' samples";
        return false;
    }
    if (format.rate < lowestRate || format.rate > highestRate) {
        reason = "its sample rate of " + std::to_string(format.rate) +
                 " Hz is outside what a tape's signal can be read from (" +
                 std::to_string(lowestRate) + " to " + std::to_string(highestRate) + " Hz)";
        return false;
    }
    if (format.frames == 0) {
        reason = "it holds no sound";
        return false;
    }
    return true;
}

// A sample on the scale of 16-bit samples.
double SampleValue(const uint8_t* p, const WavFormat& f) {
    if (f.floating) {
        double value;
        if (f.sampleSize == 4) {
            float single;
            std::memcpy(&single, p, 4);
            value = single;
        } else {
            std::memcpy(&value, p, 8);
        }
        // An infinite or NaN sample counts as silence, since a single one would stay in the
        // running averages for good. Full scale, 1.0, becomes 32768; louder samples are kept up to
        // four times that.
        return std::isfinite(value) ? std::clamp(value, -4.0, 4.0) * 32768 : 0;
    }
    switch (f.sampleSize) {
    // Samples of one byte are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
    case 1: return (double(p[0]) - 128) * 256;
    case 2: return double(int16_t(Little(p, 2)));
    // The shift brings the sample's sign bit to the top of the 32 bits, and the division returns
    // to the 16-bit scale: 0x400000 becomes 16384.
    case 3: return double(int32_t(Little(p, 3) << 8)) / 65536;
    default: return double(int32_t(Little(p, 4))) / 65536;
    }
}

// Every sample frame, piece by piece.
template <class Frame>
bool ForEachFrame(ByteSource& source, const WavFormat& f, std::string& reason, Frame frame) {
    const uint64_t framesPerPiece = std::max<uint64_t>(1, pieceSize / f.frameSize);
    std::vector<uint8_t> piece;
    for (uint64_t done = 0; done < f.frames;) {
        const uint64_t count = std::min(framesPerPiece, f.frames - done);
        piece.resize(size_t(count * f.frameSize));
        if (!source.Read(f.dataOffset + done * f.frameSize, piece, reason)) return false;
        // A callback that returns false ends the walk without an error. The function itself
        // returns false only for a failed read, so a caller that stops early must find out
        // afterwards why it did.
        for (uint64_t i = 0; i < count; ++i)
            if (!frame(piece.data() + i * f.frameSize)) return true;
        done += count;
    }
    return true;
}

// What the edge detector starts from, for the channel it reads.
struct ChannelMeasure {
    uint32_t channel = 0;
    double loudest = 0;                 // the swing over a few milliseconds, at its largest
    double firstHigh = 0, firstLow = 0; // the extremes of the first 10 ms
};

// The channel with the most signal, the largest mean swing about its own slow average: tape
// transfers may carry the signal on one channel only, or on both in opposite phase, which a mix
// would cancel.
bool MeasureChannels(ByteSource& source, const WavFormat& f, ChannelMeasure& measure,
                     std::string& reason) {
    const uint32_t n = f.channels;
    std::vector<double> average(n), swing(n), envelope(n), peak(n), high(n), low(n);
    // Weights of two running averages with time constants of 20 and 5 ms: at 44100 Hz, 1/882 and
    // 1/220.5 per sample. The slow one follows the line the signal swings about, the fast one
    // smooths the size of the swing.
    const double slow = 1 / (f.rate * 0.02), fast = 1 / (f.rate * 0.005);
    const uint64_t firstFrames = std::max<uint64_t>(1, f.rate / 100);
    uint64_t frames = 0;
    const bool read = ForEachFrame(source, f, reason, [&](const uint8_t* frame) {
        for (uint32_t c = 0; c < n; ++c) {
            const double value = SampleValue(frame + c * f.sampleSize, f);
            if (frames == 0) average[c] = high[c] = low[c] = value;
            if (frames < firstFrames) {
                high[c] = std::max(high[c], value);
                low[c] = std::min(low[c], value);
            }
            average[c] += (value - average[c]) * slow;
            const double away = std::fabs(value - average[c]);
            swing[c] += away;
            envelope[c] += (away - envelope[c]) * fast;
            peak[c] = std::max(peak[c], envelope[c]);
        }
        ++frames;
        return true;
    });
    // Comparing sums is as good as comparing means, since the channels have equally many frames.
    // On a tie the first channel wins.
    const uint32_t c = uint32_t(std::max_element(swing.begin(), swing.end()) - swing.begin());
    measure = {c, peak[c], high[c], low[c]};
    return read;
}

bool ReadWav(ByteSource& source, std::vector<TapeBlock>& blocks, std::string& reason) {
    WavFormat f;
    ChannelMeasure measure;
    if (!ReadFormat(source, f, reason) || !MeasureChannels(source, f, measure, reason))
        return false;
    const uint32_t channel = measure.channel;
    TzxBuilder tzx(recordingRate, tapeLargestUnpackedSize);
    EdgeDecoder decoder(tzx);
    // Hiss, however loud, stays below a share of the signal at its loudest.
    EdgeDetector detector(f.rate, std::max(quietestEdge, measure.loudest * quietShare));
    // A loudest swing of 10000 makes the threshold 2500, while a quarter of 1000 would be 250 and
    // is raised to 400. The detector gets the extremes of the first 10 ms before it sees a sample.
    detector.Prime(measure.firstHigh, measure.firstLow);
    const double tstatesPerSample = 3500000.0 / f.rate;
    bool started = false, level = false; // the level of the pulse under way
    uint64_t lastEdge = 0;               // in T-states from the recording's start
    const bool read = ForEachFrame(source, f, reason, [&](const uint8_t* frame) {
        if (!detector.Sample(SampleValue(frame + channel * f.sampleSize, f))) return true;
        // The first pulse began before any edge was seen, so its level is the opposite of the one
        // this edge led to.
        if (!started) level = !detector.level;
        started = true;
        // Times are rounded from the recording's start, so rounding errors do not add up from
        // pulse to pulse. An edge is put at least one T-state after the one before, so that no
        // pulse has length 0 and the subtraction below cannot wrap.
        const uint64_t edge = std::max(
            lastEdge + 1, uint64_t(std::llround(detector.edgePosition * tstatesPerSample)));
        decoder.Pulse(edge - lastEdge, level);
        lastEdge = edge;
        level = detector.level;
        return !tzx.Overflowed();
    });
    if (!read) return false;
    if (!tzx.Overflowed()) {
        // No edge ends the last pulse, so the recording's end does, and the decoder gets it before
        // Finish. Without a single edge this pulse is the whole recording, at the low level.
        const uint64_t end = uint64_t(std::llround(double(f.frames) * tstatesPerSample));
        decoder.Pulse(std::max(end, lastEdge + 1) - lastEdge, level);
        decoder.Finish();
    }
    // Silence, or no more than a few clicks in it.
    if (!decoder.FoundSignal()) {
        reason = "it holds no tape signal (its sound never swings from one level to the other)";
        return false;
    }
    if (tzx.Overflowed()) {
        reason = "its signal has more edges than a tape may hold (more than " +
                 std::to_string(tapeLargestUnpackedSize >> 20) + " MB of recorded pulses)";
        return false;
    }
    // The decoder is asked once it has had the whole signal; the starting levels must be flipped
    // before the image is parsed, as the blocks are made from it.
    if (decoder.UpsideDown()) tzx.InvertRecordings();
    return ReadTapeImage(tzx.Image(), true, blocks, reason);
}

} // namespace

// A file that cannot be opened is not read, and the source closes its descriptor on every way out.
bool ReadWavTapeFile(const std::string& path, std::vector<TapeBlock>& blocks, std::string& reason) {
    FileSource source;
    return source.Open(path, reason) && ReadWav(source, blocks, reason);
}

bool ReadWavImage(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks,
                  std::string& reason) {
    SpanSource source(bytes);
    return ReadWav(source, blocks, reason);
}
