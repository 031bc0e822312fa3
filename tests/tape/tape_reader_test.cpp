/*
 * Builds TAP and TZX images in memory, passes them to ReadTapeImage and checks the blocks that
 * come back, or the reason given when a tape is refused. Images that read well go through Read,
 * and some are then played through TapePlayer or written back with TzxImage or TapImage and
 * compared byte for byte with the input. Refused images are held in tables of image and expected
 * reason. Reasons count blocks from 1, while the vectors here are indexed from 0, so "block 1" is
 * blocks[0].
 */
#include "tape_builder.h"

#include "tape/tape_file.h"
#include "tape/tape_player.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns one. After a failed read the caller still gets a vector,
// so tests that index it check its size with ASSERT_EQ first.
std::vector<TapeBlock> Read(const Bytes& image, bool tzx = false) {
    std::vector<TapeBlock> blocks;
    std::string reason;
    EXPECT_TRUE(ReadTapeImage(image, tzx, blocks, reason)) << reason;
    return blocks;
}

TEST(TapeReader, TapBlocksAreStandardBlocksWithASecondsPause) {
    const Bytes header = RomHeader(0, "hello", 40, 10, 40);
    const Bytes data = RomBlock(0xFF, Bytes(40, 0x55));
    const std::vector<TapeBlock> blocks = Read(Cat({TapBlock(header), TapBlock(data)}));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].id, 0x10);
    // A TAP image has no field for a pause, so the reader supplies this second itself.
    EXPECT_EQ(blocks[0].pauseMs, 1000u);
    EXPECT_EQ(blocks[0].pilotPulses, romHeaderPilotPulses);
    EXPECT_EQ(blocks[1].pilotPulses, romDataPilotPulses);
    EXPECT_TRUE(blocks[1].IsStandardData());
    // Data() is the whole block as RomBlock built it, not just the 40 bytes of 0x55 inside.
    EXPECT_EQ(Bytes(blocks[1].Data().begin(), blocks[1].Data().end()), data);
    EXPECT_EQ(TapeHeaderDescription(blocks[0]), "Program: hello");
    EXPECT_EQ(TapeHeaderDescription(blocks[1]), "");
}

TEST(TapeReader, TzxBlocksKeepTheirFields) {
    TurboTimings turbo{1000, 300, 400, 500, 1000, 2000, 5, 20};
    // A zero byte says the pulse's length follows in four bytes, lowest first: 0x10 0x27 0 0 is
    // 0x2710, or 10000.
    Bytes csw = {3, 0, 0x10, 0x27, 0, 0}; // 3 samples, then 10000 in a long pulse
    Bytes zrle(64);
    // compress takes the room in the buffer through packedSize and gives back the packed length
    // through it, so zrle must be cut to that length before it goes into a block.
    uLongf packedSize = uLongf(zrle.size());
    compress(zrle.data(), &packedSize, csw.data(), uLong(csw.size()));
    zrle.resize(packedSize);
    // Pilot: symbol 0 of pulses 600, 700; one run of it 5 times. Data: 1-bit symbols.
    const Bytes generalized = {0x00, 0x58, 0x02, 0xBC, 0x02, 0x00, 0x05, 0x00,
                               0x00, 0x2C, 0x01, 0x03, 0x58, 0x02, 0xA0};
    // ID 0x32, a length of 9 in two bytes, then 2 texts, each a type, a length and its characters.
    // The 9 counts the number of texts, 2 + 3 bytes for "Abc" and 2 + 1 for "Z".
    const Bytes archive = {0x32, 9, 0, 2, 0, 3, 'A', 'b', 'c', 2, 1, 'Z'};
    // The order here fixes every index used below, and the targets of the jump and the call count
    // from their own places. A block added in the middle shifts them all.
    const Bytes image = Cat({TzxHeader(),
                             TzxTurbo({1, 2}, turbo),
                             TzxTone(2000, 7),
                             TzxPulses({100, 200}),
                             TzxPureData({0xF0}, 300, 600, 4, 0),
                             TzxDirect({0xAA}, 79, 8, 5),
                             TzxCsw(csw, 44100, 1, 2),
                             TzxCsw(zrle, 44100, 2, 2),
                             TzxGeneralized(10, 1, 2, 1, 3, 1, 2, generalized),
                             TzxPause(0),
                             TzxText(0x21, "Group"),
                             Bytes{0x22},
                             TzxRelative(0x23, 2),
                             TzxLoop(3),
                             Bytes{0x25},
                             TzxCall({-2, 1}),
                             Bytes{0x27},
                             Bytes{0x2A, 0, 0, 0, 0},
                             TzxLevel(1),
                             TzxText(0x30, "Side A"),
                             archive,
                             Bytes(9, 0x34) /* 0x34 8 */,
                             Bytes{0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}});
    const std::vector<TapeBlock> blocks = Read(image);
    ASSERT_EQ(blocks.size(), 22u);
    const TapeBlock& t = blocks[0];
    EXPECT_EQ(t.pilotPulse, 1000);
    EXPECT_EQ(t.onePulse, 1000);
    EXPECT_EQ(t.pilotPulses, 2000u);
    EXPECT_EQ(t.usedBits, 5);
    EXPECT_EQ(t.pauseMs, 20u);
    EXPECT_EQ(t.dataLength, 2u);
    EXPECT_FALSE(t.IsStandardData());
    EXPECT_EQ(blocks[1].pilotPulses, 7u);
    EXPECT_EQ(blocks[2].pulses, (std::vector<uint32_t>{100, 200}));
    EXPECT_EQ(blocks[3].usedBits, 4);
    EXPECT_EQ(blocks[4].tstatesPerSample, 79);
    // 3 and 10000 samples at 44.1 kHz, from the RLE and from the Z-RLE recording.
    for (int32_t csw : {5, 6}) {
        TapePlayer player;
        StartTapePlayer(player, blocks, csw);
        TapeStep first, second;
        ASSERT_EQ(NextTapeStep(player, first), TapeEvent::Step);
        ASSERT_EQ(NextTapeStep(player, second), TapeEvent::Step);
        // At 3500000 T-states a second, 3 samples are 3 * 3500000 / 44100 = 238.1 and 10000 are
        // 793650.8, each rounded to the nearest.
        EXPECT_EQ(first.tstates, 238u);
        EXPECT_EQ(second.tstates, 793651u);
        EXPECT_EQ(player.block, csw) << "two pulses, then the next block";
        // The player stays on a block after giving its last pulse and moves on at the next call,
        // so a third step is asked for before the index is checked again.
        NextTapeStep(player, first);
        EXPECT_EQ(player.block, csw + 1);
    }
    const GeneralizedData& g = blocks[7].generalized;
    ASSERT_EQ(g.pilotSymbols.size(), 1u);
    EXPECT_EQ(g.pilotSymbols[0].pulses, (std::vector<uint16_t>{600, 700}));
    EXPECT_EQ(g.pilotStream[0].repetitions, 5);
    // The three symbols are the top three bits of the last byte, 0xA0: 1, 0, 1.
    EXPECT_EQ(g.dataSymbolCount, 3u);
    EXPECT_EQ(g.bitsPerDataSymbol, 1);
    EXPECT_EQ(g.dataSymbols[1].polarity, 3);
    EXPECT_EQ(blocks[9].texts, (std::vector<std::string>{"Group"}));
    // Targets are kept as indexes into the tape, not as the file's relative offsets: the jump is
    // at 11 and goes 2 on, to 13. Likewise the call at 14 with -2 and 1 leads to 12 and 15.
    EXPECT_EQ(blocks[11].targets, (std::vector<int32_t>{13}));
    EXPECT_EQ(blocks[12].repetitions, 3);
    EXPECT_EQ(blocks[14].targets, (std::vector<int32_t>{12, 15}));
    EXPECT_EQ(blocks[17].level, 1);
    EXPECT_EQ(blocks[19].texts, (std::vector<std::string>{"Title: Abc", "Author: Z"}));

    // Written back, the image is the one read.
    EXPECT_EQ(TzxImage(blocks), image);
    Bytes tap;
    std::string reason;
    EXPECT_FALSE(TapImage(blocks, tap, reason));
    EXPECT_EQ(reason, "block 1 (Turbo speed data) is not a standard speed data block");
}

TEST(TapeReader, TapWrittenBackIsTheFileRead) {
    const Bytes image =
        Cat({TapBlock(RomHeader(3, "code", 2, 32768, 32768)), TapBlock(RomBlock(0xFF, {1, 2}))});
    Bytes tap;
    std::string reason;
    ASSERT_TRUE(TapImage(Read(image), tap, reason));
    EXPECT_EQ(tap, image);
}

// Drops the last count bytes from its own copy. count must not exceed the size, or the unsigned
// subtraction wraps round to a huge length.
Bytes Cut(Bytes bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(TapeReader, MalformedTapesAreRefusedNamingTheBlock) {
    TurboTimings zeroSync;
    zeroSync.sync1 = 0;
    TurboTimings noBits;
    noBits.usedBits = 0;
    // Each image has one fault, and the numbers in its reason follow from its bytes. The first row
    // promises 3 bytes and holds 2; a jump of 5 from block 2 leads to block 7; a call of -3 from
    // block 1 leads to block -2. The flag is false even for most TZX images, as their signature is
    // enough to tell them; with true, a missing signature is itself the fault.
    const struct {
        Bytes image;
        bool tzx;
        const char* reason;
    } cases[] = {
        {{3, 0, 1, 2}, false, "block 1: its 3 bytes run past the end of the file"},
        {Cat({TapBlock({1, 2}), Bytes{5}}), false, "block 2: the file ends inside its length"},
        {{}, false, "it holds no blocks"},
        {{'P', 'K', 3, 4}, true, "it is not a TZX tape (its signature is wrong)"},
        {Cut(Cat({TzxHeader(), TzxStandard({1, 2, 3})}), 1), false,
         "block 1 (Standard speed data): its length runs past the end of the file"},
        {Cat({TzxHeader(), TzxPause(1), Bytes{0x99, 1, 2}}), false,
         "block 2 (ID 0x99): its ID is unknown, so its length cannot be found"},
        {Cat({TzxHeader(), Bytes{0x35, 1, 2}}), false,
         "block 1 (Custom info): the file ends inside its length"},
        {Cat({TzxHeader(), TzxTurbo({1}, zeroSync)}), false,
         "block 1 (Turbo speed data): its first sync pulse length is zero"},
        {Cat({TzxHeader(), TzxTurbo({1}, noBits)}), false,
         "block 1 (Turbo speed data): it uses 0 bits of its last byte (1 to 8 are possible)"},
        {Cat({TzxHeader(), TzxTone(0, 5)}), false,
         "block 1 (Pure tone): its tone pulse length is zero"},
        {Cat({TzxHeader(), TzxLoop(2), TzxTone(100, 2)}), false,
         "block 1 (Loop start): its loop has no end"},
        {Cat({TzxHeader(), TzxLoop(0), Bytes{0x25}}), false,
         "block 1 (Loop start): its loop repeats no times"},
        {Cat({TzxHeader(), Bytes{0x25}}), false,
         "block 1 (Loop end): it ends a loop that never started"},
        {Cat({TzxHeader(), TzxRelative(0x23, 0)}), false,
         "block 1 (Jump to block): its jump leads to itself"},
        {Cat({TzxHeader(), TzxTone(100, 2), TzxRelative(0x23, 5)}), false,
         "block 2 (Jump to block): it leads to block 7 of a tape of 2"},
        {Cat({TzxHeader(), TzxCall({-3})}), false,
         "block 1 (Call sequence): it leads to block -2 of a tape of 1"},
        {Cat({TzxHeader(), TzxCsw({5, 5}, 44100, 1, 3)}), false,
         "block 1 (CSW recording): its recording holds 2 of its 3 pulses"},
        {Cat({TzxHeader(), TzxCsw({5}, 44100, 3, 1)}), false,
         "block 1 (CSW recording): its compression 3 is unknown"},
        {Cat({TzxHeader(), TzxCsw({1, 2, 3, 4}, 44100, 2, 1)}), false,
         "block 1 (CSW recording): its compressed recording is damaged"},
        {Cat({TzxHeader(), TzxCsw({5}, 0, 1, 1)}), false,
         "block 1 (CSW recording): its sample rate is zero"},
        {Cat({TzxHeader(), TzxGeneralized(0, 0, 0, 0, 4, 1, 2, {0, 1, 0, 0, 2, 0})}), false,
         "block 1 (Generalized data): its data stream runs past its end"},
        {Cat({TzxHeader(), TzxGeneralized(0, 1, 1, 1, 0, 0, 0, {0, 0x10, 0, 1, 1, 0})}), false,
         "block 1 (Generalized data): its pilot stream uses symbol 1 of a table of 1"},
        {Cat({TzxHeader(), Bytes{0x2B, 2, 0, 0, 0, 1, 1}}), false,
         "block 1 (Set signal level): its length is not 1"},
    };
    for (const auto& c : cases) {
        // The vector starts with a block of its own, so a reader that cleared it or added the
        // blocks read before the fault would show in the size checked below.
        std::vector<TapeBlock> blocks = {MakeStandardBlock(Bytes{7}, 0)};
        std::string reason;
        EXPECT_FALSE(ReadTapeImage(c.image, c.tzx, blocks, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(blocks.size(), 1u) << "the blocks given are left as they were";
    }
}

// However small the file, a tape expands to a bounded size: a ceiling on its blocks, and one on
// what its Z-RLE recordings unpack to.
TEST(TapeReader, ExpansionHasCeilings) {
    Bytes tap, tzx = TzxHeader();
    // The <= makes one block more than the ceiling, 65537, from the smallest blocks there are: two
    // length bytes of zero in the TAP image, a lone ID in the TZX one.
    for (size_t i = 0; i <= tapeLargestBlockCount; ++i) {
        Append(tap, TapBlock({}));
        tzx.push_back(0x22);
    }
    // 16M pulses of one sample each, some 16 KB packed and 16 MB unpacked.
    const uint32_t pulses = uint32_t(tapeLargestRecordingPulses);
    // One byte is one pulse here, so the unpacked size equals the pulse count, and a run of equal
    // bytes packs to almost nothing.
    const Bytes rle(pulses, 1);
    Bytes packed(compressBound(uLong(rle.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, rle.data(), uLong(rle.size()), 9), Z_OK);
    packed.resize(packedSize);
    const Bytes recording = TzxCsw(packed, 3500000, 2, pulses);
    Bytes recordings = TzxHeader();
    // Adds copies until they pass the ceiling: with 16 MB each, i runs from 0 to 4, as 4 * 16 is
    // still within 64. The fifth copy brings the total to 80 MB, hence "block 5" in the reason.
    for (size_t i = 0; i * rle.size() <= tapeLargestUnpackedSize; ++i)
        Append(recordings, recording);
    const struct {
        // A reference, so the large images are not copied. The rows therefore see later changes to
        // them, and the trimming below has to wait until this table has been run.
        const Bytes& image;
        const char* reason;
    } cases[] = {
        {tap, "it holds more than 65536 blocks, the most a tape may hold"},
        {tzx, "it holds more than 65536 blocks, the most a tape may hold"},
        {recordings, "block 5 (CSW recording): the tape's recordings unpack to more than 64 MB"},
    };
    for (const auto& c : cases) {
        std::vector<TapeBlock> blocks;
        std::string reason;
        EXPECT_FALSE(ReadTapeImage(c.image, false, blocks, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
    // At the ceilings themselves the tape is read.
    tap.resize(tap.size() - 2);
    // Each image loses exactly one block: two bytes of the TAP, one ID here, one whole recording
    // below. That leaves 65536 blocks in the first two and four recordings, 64 MB unpacked, in the
    // third, so a limit that refused its own value would fail here.
    tzx.pop_back();
    recordings.resize(recordings.size() - recording.size());
    for (const Bytes* image : {&tap, &tzx, &recordings}) {
        std::vector<TapeBlock> blocks;
        std::string reason;
        EXPECT_TRUE(ReadTapeImage(*image, false, blocks, reason)) << reason;
    }
}

} // namespace
