// PZX files built byte by byte read into blocks that play the format's own signal; damaged
// ones are refused whole, naming the block; tapes written as PZX read back to the same signal,
// and PZX files of the common blocks back to the same bytes.
#include "pzx_builder.h"
#include "tape_builder.h"
#include "tape_signal.h"

#include "machine/temp_folder.h"
#include "support/test_platform.h"
#include "tape/pzx_reader.h"
#include "tape/pzx_writer.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

namespace {

// A refusal is reported with the reader's reason, but as EXPECT does not stop the test, the caller
// still gets a list back and has to check its size before indexing into it.
std::vector<TapeBlock> Read(const Bytes& file) {
    std::vector<TapeBlock> blocks;
    std::string reason;
    EXPECT_TRUE(ReadPzxImage(file, blocks, reason)) << reason;
    return blocks;
}

std::vector<uint8_t> Ids(const std::vector<TapeBlock>& blocks) {
    std::vector<uint8_t> ids;
    for (const TapeBlock& block : blocks)
        ids.push_back(block.id);
    return ids;
}

Bytes DataOf(const TapeBlock& block) {
    return {block.Data().begin(), block.Data().end()};
}

// The counterpart of Read: it takes blocks to PZX bytes and reports the writer's reason if they
// are refused.
Bytes WrittenPzx(const std::vector<TapeBlock>& blocks) {
    Bytes image;
    std::string reason;
    EXPECT_TRUE(PzxImage(blocks, image, reason)) << reason;
    return image;
}

// The worked example of the format's description, as it gives it, with its pause.
const Bytes workedExample = {
    0x50, 0x5A, 0x58, 0x54, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x45, 0x78, 0x61, 0x6D, 0x70,
    0x6C, 0x65, 0x20, 0x74, 0x61, 0x70, 0x65, 0x00, 0x41, 0x75, 0x74, 0x68, 0x6F, 0x72, 0x00,
    0x4E, 0x6F, 0x62, 0x6F, 0x64, 0x79, // header
    0x50, 0x55, 0x4C, 0x53, 0x08, 0x00, 0x00, 0x00, 0x7F, 0x9F, 0x78, 0x08, 0x9B, 0x02, 0xDF,
    0x02, // pilot and syncs
    0x44, 0x41, 0x54, 0x41, 0x23, 0x00, 0x00, 0x00, 0x98, 0x00, 0x00, 0x80, 0xB1, 0x03, 0x02,
    0x02, 0x57, 0x03, 0x57, 0x03, 0xAE, 0x06, 0xAE, 0x06, 0x00, 0x00, 0x48, 0x45, 0x4C, 0x4C,
    0x4F, 0x20, 0x20, 0x20, 0x20, 0x20, 0x10, 0x00, 0x0A, 0x00, 0x10, 0x00, 0x68, // data
    0x50, 0x41, 0x55, 0x53, 0x04, 0x00, 0x00, 0x00, 0xE0, 0x67, 0x35, 0x00};      // pause

TEST(PzxReaderTest, WorkedExampleIsAStandardBlockWithItsTitleAndPause) {
    const std::vector<TapeBlock> blocks = Read(workedExample);
    // Four PZX blocks become two: the pulses, data and pause fold into one standard block, and the
    // header's texts become an archive info block.
    ASSERT_EQ(Ids(blocks), (std::vector<uint8_t>{0x32, 0x10}));
    EXPECT_EQ(blocks[0].texts, (std::vector<std::string>{"Title: Example tape", "Author: Nobody"}));
    EXPECT_TRUE(blocks[1].IsStandardData()) << "the loader trap reads it";
    EXPECT_EQ(TapeHeaderDescription(blocks[1]), "Program: HELLO");
    // The data starts at 76: 36 bytes of header block, 16 of pulse block, 8 of the data block's
    // tag and length, then 16 for its bit count, tail, pulse counts and four pulse words. Its 152
    // bits take 19 bytes, which ends it at 95.
    EXPECT_EQ(DataOf(blocks[1]), Bytes(workedExample.begin() + 76, workedExample.begin() + 95));
    // The pause of 3500000 T-states at 3500 to the millisecond.
    EXPECT_EQ(blocks[1].pauseMs, 1000u);
    // The same pulses; the tail and the pause become the TZX pause, the level high for its
    // first millisecond.
    std::vector<Hold> played = PlayedSignal(blocks), reference = PzxSignal(workedExample);
    ASSERT_EQ(played.size(), reference.size());
    EXPECT_EQ((std::vector<Hold>{played.end() - 2, played.end()}),
              (std::vector<Hold>{{true, 3500}, {false, 3500000 - 3500}}));
    // The last two holds differ by design: the reference ends with 945 high and 3500000 low, the
    // played signal with 3500 high and 3496500 low. They were checked above, so they are dropped
    // here and the rest must match exactly. Equal sizes, asserted first, keep the two cuts at the
    // same place.
    played.resize(played.size() - 2);
    reference.resize(reference.size() - 2);
    EXPECT_EQ(played, reference);
}

TEST(PzxReaderTest, BlocksPlayTheFormatsSignal) {
    const std::vector<uint16_t> rom0 = {855, 855}, rom1 = {1710, 1710};
    std::vector<uint16_t> zx81Zero, zx81One;
    for (int i = 0; i < 4; ++i)
        zx81Zero.insert(zx81Zero.end(), {530, 520});
    for (int i = 0; i < 9; ++i)
        zx81One.insert(zx81One.end(), {530, 520});
    // Only the final 520 of each sequence is replaced, so a 0 bit is eight pulses and a 1 bit
    // eighteen, each ending in a 4689 pulse. Both counts are even, so each bit starts from the
    // same level.
    zx81Zero.back() = zx81One.back() = 4689;
    // The first row covers the forms a pulse can be coded in: one of 100000 (0x8001, 0x8001,
    // 0x86A0), one of 40000 (0x8000, 0x9C40), three of 300, a zero, 500, two zeros, 700, and five
    // of 40001 (0x8005, 0x8000, 0x9C41).
    const struct {
        const char* what;
        // In the sampled rows a pulse of zero length turns each bit into a level. From low, {79,
        // 0} holds low for 79 and flips twice, while {0, 79} flips at once and holds high for 79;
        // both end low again for the next bit. Starting from the high level swaps the two, so
        // there a 1 bit plays low.
        Bytes blocks;
        // The ids show whether pulses and data were joined into one block. A pilot of 300 and two
        // syncs are 302 pulses, so the level after them is low again: data starting low joins them
        // as 0x11, while data starting high cannot, and comes out as a tone, pulses, a level block
        // and pure data.
        std::vector<uint8_t> ids; // where the kind of block matters
    } cases[] = {
        {"long, repeated and zero pulses",
         PzxPulses({0x8001, 0x8001, 0x86A0, 0x8000, 0x9C40, 0x8003, 300, 0, 500, 0x8002, 0, 700,
                    0x8005, 0x8000, 0x9C41}),
         {0x18}},
        {"a zero pulse first starts high", PzxPulses({0, 1000, 2000}), {0x2B, 0x13}},
        {"a turbo pilot, syncs and data",
         Cat({PzxPulses({0x8000 | 1000, 1500, 400, 500}),
              PzxData(13, false, 0, {600, 600}, {1200, 1200}, {0xA5, 0x3C})}),
         {0x11}},
        {"the ROM's pulses after an even pilot",
         Cat({PzxPulses({0x8000 | 8000, 2168, 667, 735}),
              PzxData(8, false, 0, rom0, rom1, {0x7F})}),
         {0x11}},
        {"a long tail and no pause",
         Cat({PzxPulses({0x8000 | 300, 2168, 667, 735}),
              PzxData(8, false, 5000, rom0, rom1, {0x81})}),
         {0x11, 0x13}},
        {"data alone with a low tail, then a pause",
         Cat({PzxData(16, false, 945, rom0, rom1, {1, 2}), PzxPause(3500000, false)}),
         {0x14, 0x13, 0x2B, 0x20}},
        {"data joined to pulses of another level",
         Cat({PzxPulses({0x8000 | 300, 2168, 667, 735}), PzxData(8, true, 0, rom0, rom1, {9})}),
         {0x12, 0x13, 0x2B, 0x14}},
        {"ZX81 bits", PzxData(3, true, 0, zx81Zero, zx81One, {0xA0}), {0x2B, 0x13}},
        {"sampled bits, the last high, then a low tail",
         PzxData(12, false, 200, {79, 0}, {0, 79}, {0xB5, 0x70}),
         {0x15, 0x2B, 0x13}},
        {"sampled bits from the high level",
         Cat({PzxData(9, true, 300, {100, 0}, {0, 100}, {0x6C, 0x80}), PzxPulses({50})}),
         {0x15, 0x2B, 0x13, 0x13}},
        {"pauses of both levels",
         Cat({PzxPause(1234, false), PzxPause(7000, false), PzxPause(50000, true),
              PzxPause(0, true), PzxPause(100000, true), PzxPause(7000000, false)}),
         {}},
        {"a high millisecond, then low, is a TZX pause",
         Cat({PzxPulses({1000}), PzxPause(3500, true), PzxPause(7000, false)}),
         {0x13, 0x20}},
        {"blocks without a signal between pulses",
         Cat({PzxPulses({100}), PzxBlock("BRWS", {'S', 'i', 'd', 'e', ' ', 'A'}),
              PzxBlock("STOP", {0, 0}), PzxBlock("abcd", {1, 2, 3}), PzxBlock("STOP", {1, 0}),
              PzxHeader("Part two", 1, 5), PzxPulses({200, 300})}),
         {0x13, 0x30, 0x20, 0x2A, 0x32, 0x2B, 0x13}},
    };
    for (const auto& c : cases) {
        const Bytes file = Cat({PzxHeader(), c.blocks});
        const std::vector<TapeBlock> blocks = Read(file);
        // An empty list leaves the block kinds unchecked; the signal is compared either way.
        if (!c.ids.empty()) {
            EXPECT_EQ(Ids(blocks), c.ids) << c.what;
        }
        // The reader's blocks are played by the tape's own player and the file by PzxSignal, so a
        // mistake in reading or in playing shows up as a difference.
        EXPECT_EQ(PlayedSignal(blocks), PzxSignal(file)) << c.what;
    }
}

TEST(PzxReaderTest, PulsesAndDataOfTheRomsTimingsAreStandardBlocks) {
    const Bytes header = RomHeader(3, "code", 4, 0x8000, 32768),
                data = RomBlock(0xFF, {1, 2, 3, 4});
    // The third pair has the ROM's bit timings but a pilot of 8000 pulses and no tail. The even
    // pilot means its data starts low, where the data of PzxRomBlock starts high.
    const std::vector<TapeBlock> blocks =
        Read(Cat({PzxHeader(), PzxRomBlock(header), PzxRomBlock(data),
                  PzxPulses({0x8000 | 8000, 2168, 667, 735}),
                  PzxData(48, false, 0, {855, 855}, {1710, 1710}, data)}));
    // A pilot of another length cannot be held in a 0x10 block, so the third becomes 0x11 and
    // keeps its own count, yet it still counts as standard data below.
    ASSERT_EQ(Ids(blocks), (std::vector<uint8_t>{0x10, 0x10, 0x11}));
    EXPECT_EQ(DataOf(blocks[0]), header);
    EXPECT_EQ(DataOf(blocks[1]), data);
    EXPECT_EQ(blocks[1].pauseMs, 1000u);
    EXPECT_EQ(blocks[2].pilotPulses, 8000u);
    for (const TapeBlock& block : blocks)
        EXPECT_TRUE(block.IsStandardData());
}

TEST(PzxReaderTest, DamagedFilesAreRefusedNamingTheBlock) {
    Bytes pastItsEnd = PzxPulses({100, 200});
    // This is the low byte of the block's length, after the four tag bytes. The two words take 4
    // bytes, so 9 points five past the end.
    pastItsEnd[4] = 9;
    // The literal is split because a hex escape takes in as many hex digits as follow it: written
    // as one string, the a and b would become part of the second escape.
    Bytes oddTag = PzxBlock("\x01\x02"
                            "ab",
                            {1});
    oddTag[4] = 2;
    // Each entry repeats its pulse 32767 times, and no two entries next to each other match.
    Bytes repeats;
    // The 2000 bytes written here stand for 500 x 32767 = 16383500 pulses, so a small file asks
    // for a very large tape.
    for (int i = 0; i < 500; ++i) {
        PutLittle(repeats, 0xFFFF, 2);
        PutLittle(repeats, 1000 + i % 2, 2);
    }
    const Bytes expanding = PzxBlock("PULS", repeats);
    const struct {
        const char* what;
        // The reader has to work out the sizes the messages quote. For 100 bits it needs 13 bytes
        // of data after 16 bytes of counts and pulse words, 29 in total, while the block has those
        // 16 and only 2 of data, 18. In the row with too many pulses, 8388608 bits of 255 pulses
        // make 2139095040, and the message counts one more.
        Bytes file;
        std::string reason;
    } cases[] = {
        {"no header first", PzxPulses({100}),
         "it is not a PZX tape (it does not start with a PZXT block)"},
        {"a major version not known", PzxHeader("", 2, 0),
         "block 1 (PZXT): it is a PZX tape of version 2.0, which is not known"},
        {"a later header of another version", Cat({PzxHeader(), PzxHeader("", 3, 1)}),
         "block 2 (PZXT): it is a PZX tape of version 3.1, which is not known"},
        {"a header without its version", PzxBlock("PZXT", {1}),
         "block 1 (PZXT): it is too short for a PZX header"},
        {"a block's header cut", Cat({PzxHeader(), Bytes{'P', 'U', 'L'}}),
         "block 2: the file ends inside its header"},
        {"a length past the end", Cat({PzxHeader(), pastItsEnd}),
         "block 2 (PULS): its length runs past the end of the file"},
        {"an unprintable tag past the end", Cat({PzxHeader(), oddTag}),
         "block 2 (tag 01 02 61 62): its length runs past the end of the file"},
        {"pulses ending in half a word", Cat({PzxHeader(), PzxBlock("PULS", {0x10})}),
         "block 2 (PULS): its pulses end inside a word"},
        {"a count without a pulse", Cat({PzxHeader(), PzxPulses({100, 0x8005})}),
         "block 2 (PULS): its last pulse has a repeat count but no length"},
        {"a long pulse cut short", Cat({PzxHeader(), PzxPulses({0x8001, 0x8001})}),
         "block 2 (PULS): its last pulse's length is cut short"},
        {"data too short", Cat({PzxHeader(), PzxBlock("DATA", {0, 0, 0, 0})}),
         "block 2 (DATA): it is too short for a data block"},
        {"data bits past its end",
         Cat({PzxHeader(), PzxData(100, true, 0, {855, 855}, {1710, 1710}, {1, 2})}),
         "block 2 (DATA): its 100 bits and their pulses need 29 bytes, more than its 18"},
        {"a pause too short", Cat({PzxHeader(), PzxBlock("PAUS", {1, 2})}),
         "block 2 (PAUS): it is too short for a pause"},
        {"a stop too short", Cat({PzxHeader(), PzxBlock("STOP", {1})}),
         "block 2 (STOP): it is too short for a stop block"},
        {"pulses that expand past the bound", Cat({PzxHeader(), expanding}),
         "block 2 (PULS): the tape's pulses take more than 64 MB beyond its file, the most a "
         "tape may unpack to"},
        {"data of more pulses than a tape holds",
         Cat({PzxHeader(), PzxData(8 << 20, false, 0, std::vector<uint16_t>(255, 1000),
                                   std::vector<uint16_t>(255, 2000), Bytes(1 << 20, 0x5A))}),
         "block 2 (DATA): its 2139095041 pulses are more than a tape may hold"},
        {"nothing to play", PzxHeader(), "it holds no blocks"},
    };
    for (const auto& c : cases) {
        // The list starts with one marker block, so the last check can tell whether a refused file
        // left the caller's blocks as they were. That matters most for the files whose first block
        // is good and whose second is not.
        std::vector<TapeBlock> blocks(1);
        blocks[0].id = 0x30;
        std::string reason;
        EXPECT_FALSE(ReadPzxImage(c.file, blocks, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(Ids(blocks), std::vector<uint8_t>{0x30})
            << c.what << ": the blocks given changed";
    }
}

TEST(PzxWriterTest, CommonBlocksWriteBackToTheSameFile) {
    // The input is chosen so that equal bytes are possible. The 13 bits use only the top five bits
    // of 0x38, and the three left over are zero. The ROM blocks carry the 945 tail and a pause of
    // whole milliseconds, which the reader folds into the block's pause and the writer has to
    // spell out again.
    const Bytes file =
        Cat({workedExample,
             PzxRomBlock(RomBlock(0xFF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})),
             PzxBlock("BRWS", {'L', 'e', 'v', 'e', 'l', ' ', '2'}), PzxBlock("STOP", {0, 0}),
             PzxBlock("STOP", {1, 0}), PzxPulses({0x8000 | 1000, 1500, 400, 500}),
             PzxData(13, false, 0, {600, 600}, {1200, 1200}, {0xA5, 0x38})});
    EXPECT_EQ(WrittenPzx(Read(file)), file);
}

TEST(PzxWriterTest, EveryKindOfTzxBlockPlaysAlikeFromItsPzxFile) {
    TurboTimings turbo{1000, 300, 400, 500, 1000, 20, 5, 3};
    const Bytes generalized = {0x00, 0x58, 0x02, 0xBC, 0x02, 0x00, 0x05, 0x00,
                               0x00, 0x2C, 0x01, 0x03, 0x58, 0x02, 0xA0};
    // The length of 13 covers the count byte and three entries of 5, 3 and 4 bytes, each made of a
    // kind, a length and its text.
    const Bytes archive = {0x32, 13, 0, 3, 0, 3, 'A', 'b', 'c', 2, 1, 'Z', 0x10, 2, 'x', 'y'};
    // The tape mixes blocks that have a direct PZX form with ones whose effect must be turned into
    // pulses, such as the recording, the generalized data and the loop, which has to be written
    // out as many times as it plays.
    const Bytes image = Cat({TzxHeader(),
                             archive,
                             TzxStandard(RomHeader(0, "kinds", 3, 10, 3), 700),
                             TzxTurbo({0x12, 0x34}, turbo),
                             TzxTone(300, 5),
                             TzxPulses({100, 200, 300}),
                             TzxPureData({0xF0, 0x0F}, 300, 600, 4, 2),
                             TzxDirect({0xAA, 0xF0}, 79, 7, 3),
                             TzxCsw({3, 0, 0x10, 0x27, 0, 0, 9}, 44100, 1, 3, 4),
                             TzxGeneralized(5, 1, 2, 1, 3, 1, 2, generalized),
                             TzxLoop(3),
                             TzxTone(10, 3),
                             TzxPulses({40000}),
                             Bytes{0x25},
                             TzxLevel(1),
                             TzxPause(2),
                             TzxText(0x30, "side b"),
                             TzxText(0x21, "group"),
                             Bytes{0x22},
                             Bytes{0x31, 5, 7, 'm', 'e', 's', 's', 'a', 'g', 'e'},
                             Bytes{0x2A, 0, 0, 0, 0},
                             TzxPause(0),
                             TzxStandard(RomBlock(0xFF, {1, 2, 3}), 0),
                             TzxLevel(1),
                             TzxPause(1)});
    std::vector<TapeBlock> tzx;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(image, true, tzx, reason)) << reason;
    const std::vector<TapeBlock> pzx = Read(WrittenPzx(tzx));
    // Both sides go through the tape's own player, since the source here is a TZX image that
    // PzxSignal cannot read. What is compared is the sound and not the blocks, which may come back
    // as other kinds.
    EXPECT_EQ(PlayedSignal(pzx), PlayedSignal(tzx));
    // The data blocks come back as they were, the archive's texts as the header's.
    ASSERT_GE(pzx.size(), 3u);
    EXPECT_EQ(pzx[0].texts, (std::vector<std::string>{"Title: Abc", "Author: Z", "Comment: xy"}));
    // Only the first block of each kind is compared. The image holds a standard, a turbo and a
    // pure data block, so the search in tzx finds one each time; the search in pzx depends on the
    // writer and reader, and is asserted before its result is used.
    for (uint8_t id : {0x10, 0x11, 0x14}) {
        auto has = [id](const TapeBlock& b) { return b.id == id; };
        const auto before = std::find_if(tzx.begin(), tzx.end(), has);
        const auto after = std::find_if(pzx.begin(), pzx.end(), has);
        ASSERT_NE(after, pzx.end()) << int(id);
        EXPECT_EQ(after->body, before->body) << int(id);
    }
}

TEST(PzxWriterTest, TapesThatChangeTheirOrderAreRefused) {
    // The jump of 2 goes from block 2 to block 4, passing over the 200 tone. Reading such a tape
    // succeeds; it is only the writer that has to refuse it.
    const Bytes image =
        Cat({TzxHeader(), TzxTone(300, 5), TzxRelative(0x23, 2), TzxTone(200, 3), TzxTone(100, 1)});
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(image, true, blocks, reason)) << reason;
    // A marker byte, to show that a refused write leaves the caller's image alone.
    Bytes written = {1};
    EXPECT_FALSE(PzxImage(blocks, written, reason));
    // The tone is block 1 and the jump block 2, so the numbering in the message leaves out the TZX
    // header.
    EXPECT_EQ(reason, "block 2 (Jump to block) changes the order the tape plays in, and a PZX "
                      "file plays its blocks in one order");
    EXPECT_EQ(written, Bytes{1});
}

// Through the deck's file commands: a saved PZX opens to the tape saved, and a TAP opened from
// it writes the same TAP.
TEST(PzxWriterTest, SavedPzxFileOpensToTheSameTape) {
    TempFolder folder;
    const Bytes tap = Cat({TapBlock(RomHeader(0, "game", 6, 10, 6)),
                           TapBlock(RomBlock(0xFF, {0, 10, 2, 0, 0xEA, 0x0D}))});
    folder.Write("game.tap", tap);
    ASSERT_TRUE(OpenTapeFile(folder.File("game.tap")));
    ASSERT_TRUE(SaveTapeFile(folder.File("game.pzx")));
    // Saving also renames the tape in the deck, so it now goes by the PZX file and no longer by
    // the TAP it was opened from.
    EXPECT_EQ(tape.name, "game.pzx");
    // Opening replaces the deck's blocks with those read from the PZX file, so TapeBlocks() below
    // gives what went through the file and not the TAP's own blocks.
    ASSERT_TRUE(OpenTapeFile(folder.File("game.pzx")));
    Bytes again;
    std::string reason;
    ASSERT_TRUE(TapImage(TapeBlocks(), again, reason)) << reason;
    EXPECT_EQ(again, tap);
    EXPECT_TRUE(TestPlatform().messages.empty());
    // The deck is shared state, so the tape is taken out for the tests that follow.
    EjectTape();
}

} // namespace
