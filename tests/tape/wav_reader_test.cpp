// WAV recordings made by the test, at several rates and sample formats, mono and stereo, either
// way up, with noise and a DC offset: their ROM blocks read as standard blocks, the rest as the
// recorded signal turned the right way up; the container's variants read and its faults are
// refused.
#include "tape_builder.h"
#include "tape_signal.h"
#include "wav_synth.h"

#include "tape/tape_reader.h"
#include "tape/wav_reader.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Ids(const std::vector<TapeBlock>& blocks) {
    std::vector<uint8_t> ids;
    for (const TapeBlock& block : blocks)
        ids.push_back(block.id);
    return ids;
}

Bytes Payload(size_t length, uint8_t seed) {
    Bytes bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(uint8_t(i * seed + 3));
    return bytes;
}

TEST(WavReaderTest, RomBlocksReadAsStandardBlocksAndTheRestAsRecorded) {
    const Bytes header = RomHeader(3, "code", 200, 0x8000, 32768);
    const Bytes data = RomBlock(0xFF, Payload(200, 7));
    Bytes badParity = RomBlock(0xFF, Payload(100, 11));
    badParity.back() ^= 0x40;
    const std::vector<Hold> signal = RomSignal({header, data, badParity});
    const struct {
        const char* what;
        WavShape shape;
    } cases[] = {
        {"22050 Hz, 8 bits, noise, offset",
         {.rate = 22050, .bits = 8, .noise = 0.1, .offset = 0.1}},
        {"44100 Hz, 16-bit stereo on the right, upside down",
         {.channels = 2, .signalChannel = 1, .upsideDown = true, .noise = 0.2, .offset = -0.2}},
        {"48000 Hz, upside down, silent pauses",
         {.rate = 48000, .upsideDown = true, .noise = 0.15, .offset = 0.3, .quietPauses = true}},
        {"44100 Hz, 8-bit stereo in opposite phase",
         {.bits = 8, .channels = 2, .oppositePhase = true, .noise = 0.1, .quietPauses = true}},
        {"96000 Hz, 24 bits", {.rate = 96000, .bits = 24, .noise = 0.2, .amplitude = 0.2}},
        {"48000 Hz, floating-point stereo",
         {.rate = 48000, .floating = true, .channels = 2, .noise = 0.1, .offset = 0.05}},
        {"11025 Hz, quiet", {.rate = 11025, .noise = 0.05, .amplitude = 0.05}},
    };
    for (const auto& c : cases) {
        std::vector<TapeBlock> blocks;
        std::string reason;
        ASSERT_TRUE(ReadWavImage(SynthWav(signal, c.shape), blocks, reason)) << c.what << reason;
        // The two ROM blocks, and the block of a wrong parity as recorded.
        ASSERT_EQ(Ids(blocks), (std::vector<uint8_t>{0x10, 0x10, 0x2B, 0x18})) << c.what;
        EXPECT_EQ(Bytes(blocks[0].Data().begin(), blocks[0].Data().end()), header) << c.what;
        EXPECT_EQ(Bytes(blocks[1].Data().begin(), blocks[1].Data().end()), data) << c.what;
        EXPECT_NEAR(blocks[0].pauseMs, 1000, 2) << c.what;
        // The recorded block the right way up: its first sync pulse high, as the ROM saves it,
        // its pulses as long as the ROM's within the recording's samples.
        const std::vector<Hold> played = PlayedSignal({blocks[2], blocks[3]});
        const double sample = 3500000.0 / c.shape.rate;
        size_t pilot = 0;
        while (pilot < played.size() && played[pilot].tstates > 1500)
            ++pilot;
        ASSERT_GT(pilot, 3000u) << c.what;
        ASSERT_LT(pilot + 2, played.size()) << c.what;
        EXPECT_TRUE(played[pilot].level) << c.what << ": the first sync pulse is high";
        EXPECT_NEAR(double(played[pilot].tstates), 667, sample + 10) << c.what;
        EXPECT_NEAR(double(played[pilot + 1].tstates), 735, sample + 10) << c.what;
        EXPECT_NEAR(double(played[pilot - 100].tstates), 2168, sample + 10) << c.what;
    }
}

// A Schmitt trigger at a share of the signal's swing about its middle, each edge timed where
// the signal crossed the middle between two samples.
TEST(WavReaderTest, EdgesAreTimedBetweenSamples) {
    // The 8-bit example of the format's description, its square wave of three-sample pulses
    // (238 T-states) repeated: 0x80, then 0xC0 0xF0 0xF0 and 0x40 0x10 0x10 in turn.
    Bytes file = {0x52, 0x49, 0x46, 0x46, 0x2C, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45,
                  0x66, 0x6D, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                  0x44, 0xAC, 0x00, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00,
                  0x64, 0x61, 0x74, 0x61, 0x08, 0x00, 0x00, 0x00, 0x80};
    for (int i = 0; i < 20; ++i)
        Append(file, {0xC0, 0xF0, 0xF0, 0x40, 0x10, 0x10});
    file[40] = uint8_t(file.size() - 44);
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadWavImage(file, blocks, reason)) << reason;
    // The pulses between the first whole one and the end of the sound.
    const std::vector<Hold> played = PlayedSignal(blocks);
    ASSERT_EQ(played.size(), 40u);
    for (size_t i = 1; i + 1 < played.size(); ++i)
        EXPECT_NEAR(double(played[i].tstates), 238, 10) << i;

    // The pilot of a block kept as recorded (its parity is wrong), 27.3 samples a pulse, is
    // read to the same pulse throughout, closer than rounding to whole samples would.
    std::vector<TapeBlock> raw;
    ASSERT_TRUE(ReadWavImage(SynthWav(RomSignal({{0x00, 0x01}}, 100), {}), raw, reason)) << reason;
    const std::vector<Hold> read = PlayedSignal(raw);
    ASSERT_GT(read.size(), 8000u);
    double longest = 0, shortest = 1e9;
    for (size_t i = 100; i < 8000; ++i) {
        longest = std::max(longest, double(read[i].tstates));
        shortest = std::min(shortest, double(read[i].tstates));
    }
    EXPECT_LT(longest - shortest, 0.5 * 3500000 / 44100) << "within half a sample";
}

struct Chunk {
    std::string id;
    Bytes data;
    uint32_t size = 0xFFFFFFFE; // as the data's length unless given
};

Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "RIFF") {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks) {
        Append(body, Bytes(chunk.id.begin(), chunk.id.end()));
        PutLittle(body, chunk.size == 0xFFFFFFFE ? uint32_t(chunk.data.size()) : chunk.size, 4);
        Append(body, chunk.data);
        if (chunk.data.size() % 2) body.push_back(0);
    }
    Bytes file(form, form + 4);
    PutLittle(file, uint32_t(body.size()), 4);
    return Cat({file, body});
}

Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0) {
    Bytes f;
    PutLittle(f, tag, 2);
    PutLittle(f, channels, 2);
    PutLittle(f, rate, 4);
    if (align == 0) align = uint16_t(channels * ((bits + 7) / 8));
    PutLittle(f, rate * align, 4);
    PutLittle(f, align, 2);
    PutLittle(f, bits, 2);
    return f;
}

TEST(WavReaderTest, ContainerVariantsReadAndFaultsAreRefused) {
    // 40 pulses of 40 samples at 8 bits, 44100 Hz.
    Bytes square;
    for (int pulse = 0; pulse < 40; ++pulse)
        for (int i = 0; i < 40; ++i)
            square.push_back(pulse % 2 ? 0x30 : 0xD0);
    const Bytes pcm8 = Format(1, 1, 44100, 8);
    Bytes extensible = Format(0xFFFE, 1, 44100, 8);
    PutLittle(extensible, 22, 2);
    PutLittle(extensible, 8, 2);
    PutLittle(extensible, 4, 4);
    Append(extensible, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                        0x00, 0x38, 0x9B, 0x71});
    Bytes clicks(44100, 0x80);
    for (size_t at : {5000, 5001, 20000, 30000, 30001, 30002})
        clicks[at] = at % 2 ? 0xF0 : 0x10;
    Bytes cut = Riff({{"fmt ", pcm8}, {"data", square}});
    cut.resize(cut.size() - 600);
    const struct {
        const char* what;
        Bytes file;
        std::string reason; // empty: read
    } cases[] = {
        {"plain", Riff({{"fmt ", pcm8}, {"data", square}}), ""},
        {"an odd chunk before the format, padded",
         Riff({{"LIST", {1, 2, 3}}, {"fmt ", pcm8}, {"JUNK", {}}, {"data", square}}), ""},
        {"the data's size left 0 by a recorder", Riff({{"fmt ", pcm8}, {"data", square, 0}}), ""},
        {"the data's size left all ones", Riff({{"fmt ", pcm8}, {"data", square, 0xFFFFFFFF}}), ""},
        {"the data cut short", cut, ""},
        {"the extensible format", Riff({{"fmt ", extensible}, {"data", square}}), ""},
        {"too short", {'R', 'I', 'F', 'F', 4, 0}, "it is too short for a WAV recording"},
        {"not RIFF", Riff({{"fmt ", pcm8}, {"data", square}}, "RIFX"),
         "it is not a WAV recording (it does not start with RIFF and WAVE)"},
        {"RF64", Riff({{"fmt ", pcm8}, {"data", square}}, "RF64"),
         "it is an RF64 recording (made for sound of over 4 GB), which is not read"},
        {"no format", Riff({{"data", square}}), "its sound comes before its format chunk"},
        {"no data", Riff({{"fmt ", pcm8}}), "it has no sound (no data chunk)"},
        {"a short format", Riff({{"fmt ", Bytes(pcm8.begin(), pcm8.begin() + 14)}}),
         "its format chunk is too short"},
        {"ADPCM", Riff({{"fmt ", Format(2, 1, 44100, 4)}, {"data", square}}),
         "its sound is stored as format 2 with 4-bit samples; only PCM and floating-point sound "
         "is read"},
        {"no channels", Riff({{"fmt ", Format(1, 0, 44100, 8)}, {"data", square}}),
         "it has no channels"},
        {"frames shorter than samples",
         Riff({{"fmt ", Format(1, 2, 44100, 16, 2)}, {"data", square}}),
         "its sample frames are shorter than its channels' samples"},
        {"a rate too low", Riff({{"fmt ", Format(1, 1, 4000, 8)}, {"data", square}}),
         "its sample rate of 4000 Hz is outside what a tape's signal can be read from (8000 to "
         "1000000 Hz)"},
        {"no samples", Riff({{"fmt ", pcm8}, {"data", {}}}), "it holds no sound"},
        {"silence", Riff({{"fmt ", pcm8}, {"data", Bytes(4000, 0x80)}}),
         "it holds no tape signal (its sound never swings from one level to the other)"},
        {"clicks in a silence", Riff({{"fmt ", pcm8}, {"data", clicks}}),
         "it holds no tape signal (its sound never swings from one level to the other)"},
    };
    for (const auto& c : cases) {
        std::vector<TapeBlock> blocks(1);
        blocks[0].id = 0x30;
        std::string reason;
        const bool read = ReadWavImage(c.file, blocks, reason);
        EXPECT_EQ(read, c.reason.empty()) << c.what << ": " << reason;
        if (!read) {
            EXPECT_EQ(reason, c.reason) << c.what;
            EXPECT_EQ(Ids(blocks), std::vector<uint8_t>{0x30}) << c.what;
            continue;
        }
        const std::vector<Hold> played = PlayedSignal(blocks);
        EXPECT_GE(played.size(), 20u) << c.what;
        // Past the first pulses, while the followers settle on the signal.
        for (size_t i = 3; i + 1 < std::min<size_t>(played.size(), 20); ++i)
            EXPECT_NEAR(double(played[i].tstates), 40 * 3500000.0 / 44100, 10) << c.what;
    }
}

} // namespace
