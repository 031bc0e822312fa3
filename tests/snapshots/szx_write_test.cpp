/*
 * Checks the bytes WriteSzx produces in two ways: by reading them back through ParseSzx and by
 * comparing them with layouts spelled out by hand. A round trip alone would miss a mistake that
 * writer and parser share, so Blocks splits a file by itself, using just the block headers.
 * Busy128 supplies a well-filled Plus3 snapshot to the first two tests, and the others build small
 * ones of their own.
 */
#include "snapshots/szx_file.h"
#include "szx_file_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace szx_test;

namespace {

// The blocks of a written file, read with nothing but the layout of the format.
std::vector<SzxBlock> Blocks(const Bytes& file) {
    std::vector<SzxBlock> blocks;
    // The file header takes 8 bytes. Each block then has a 4-byte id, a little-endian 32-bit size
    // and that many bytes of data, so a block can start only where 8 bytes are left.
    size_t at = 8;
    while (at + 8 <= file.size()) {
        uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | file[at + 7] << 24;
        std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
        // Short ids are padded with NULs to four bytes, so "AY\0\0" becomes "AY". An id of four
        // NULs becomes empty, because npos + 1 is 0.
        id.erase(id.find_last_not_of('\0') + 1);
        EXPECT_LE(at + 8 + size, file.size()) << id;
        // The data is clipped to the end of the file, so a size that is too large fails the check
        // above instead of reading out of bounds. The declared size is kept beside the data.
        blocks.push_back({id,
                          Bytes(file.begin() + long(at) + 8,
                                file.begin() + long(std::min(file.size(), at + 8 + size))),
                          size});
        at += 8 + size;
    }
    // Fails both when one to seven stray bytes follow the last block and when a block claims more
    // than the file holds.
    EXPECT_EQ(at, file.size());
    return blocks;
}

std::unique_ptr<SzxSnapshot> Busy128() {
    auto s = std::make_unique<SzxSnapshot>();
    s->machine = SzxMachine::Plus3;
    s->alternateTimings = true;
    s->creator = SzxCreator{"Mirelt", 1, 20};
    s->cpu = {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x89AB,
              0x9ABC, 0xABCD, 0xBCDE, 0xCDEF, 0x3F,   0x85,   true,   true,
              2,      70000,  12,     true,   true,   false,  0xFEDC};
    s->ula = {5, 0x3F, 0x07, 0x18};
    // The fixed seed gives the same pages on every run. In each 1024 bytes the first 512 are
    // random and the other 512 repeat one value, so a page has something to compress.
    std::mt19937 random(7);
    for (auto& page : s->pages) {
        page.emplace();
        // Half random, half runs, as a program's memory is.
        for (size_t i = 0; i < page->size(); ++i)
            (*page)[i] = i % 1024 < 512 ? uint8_t(random()) : uint8_t(i >> 10);
    }
    s->ay = SzxAy{0, 13, {1, 2, 3, 4, 5, 6, 7, 0x38, 9, 10, 11, 12, 13, 14, 0xFF, 0x80}};
    s->keyboard = SzxKeyboard{false, szxJoystickSinclair2};
    s->joystick = SzxJoystick{true, szxJoystickKempston, szxJoystickNone};
    return s;
}

} // namespace

TEST(SzxWriteTest, WhatIsWrittenReadsBackTheSame) {
    auto busy = Busy128();
    auto small = std::make_unique<SzxSnapshot>(); // a 48K with Mirelt's own block alone
    small->cpu.pc = 0x8000;
    small->ownState = Bytes{1, 0, 0xFF, 7};
    small->cpu.flagsWritten = true;
    for (int page : SzxRequiredPages(SzxMachine::Spectrum48K))
        small->pages[size_t(page)] = SzxPage{};
    // The two snapshots differ in flagsWritten, so both minor versions, 4 and 5, go through the
    // round trip.
    for (const SzxSnapshot* written : {busy.get(), small.get()}) {
        auto read = std::make_unique<SzxSnapshot>();
        std::string reason;
        Bytes file = WriteSzx(*written);
        ASSERT_GE(file.size(), 8u);
        EXPECT_EQ(file[5], written->cpu.flagsWritten ? 5 : 4) << "the minor version";
        ASSERT_TRUE(ParseSzx(file, *read, reason)) << reason;
        EXPECT_TRUE(*read == *written);
    }
}

TEST(SzxWriteTest, BlocksInTheDocumentedOrderAndSizes) {
    auto busy = Busy128();
    Bytes file = WriteSzx(*busy);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'Z', 'X', 'S', 'T', 1, 4, 5, 0x01}));
    std::vector<SzxBlock> blocks = Blocks(file);
    std::vector<std::pair<std::string, uint32_t>> layout;
    // The size of a RAMP block depends on how well zlib packs the page, so it is compared as 0.
    // The other sizes are fixed.
    for (const SzxBlock& block : blocks)
        layout.emplace_back(block.id, block.id == "RAMP" ? 0 : *block.size);
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"CRTR", 36}, {"Z80R", 37}, {"SPCR", 8}, {"RAMP", 0}, {"RAMP", 0}, {"RAMP", 0}, {"RAMP", 0},
        {"RAMP", 0},  {"RAMP", 0},  {"RAMP", 0}, {"RAMP", 0}, {"AY", 18},  {"KEYB", 5}, {"JOY", 6}};
    EXPECT_EQ(layout, expected);
    for (int page = 0; page < 8; ++page) {
        // CRTR, Z80R and SPCR come first, so page n is block 3 + n. Its data starts with a 16-bit
        // flag word of 1 and the page number, and 0x78 opens the zlib stream.
        const Bytes& data = blocks[3 + size_t(page)].data;
        ASSERT_GT(data.size(), 5u);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{0x01, 0x00, uint8_t(page), 0x78}))
            << "page " << page << " is a compressed zlib stream";
        EXPECT_LT(data.size(), 16384u) << "page " << page;
    }
}

// The fields of the documentation's example, written as it shows them byte for byte.
TEST(SzxWriteTest, WritesTheDocumentedExample) {
    auto s = std::make_unique<SzxSnapshot>();
    s->machine = SzxMachine::Spectrum48K;
    s->creator = SzxCreator{"MyEmu", 1, 0};
    s->cpu = {0x0044, 0x1234, 0x5678, 0x9ABC, 0xFFFF, 0,     0,     0,
              0,      0x5C3A, 0xFF4A, 0x8000, 0x3F,   0x17,  true,  true,
              1,      14335,  0,      false,  false,  false, 0x8000};
    s->ula = {7, 0, 0, 0x17};
    for (int page : SzxRequiredPages(SzxMachine::Spectrum48K))
        s->pages[size_t(page)] = SzxPage{};
    s->keyboard = SzxKeyboard{false, szxJoystickNone};
    Bytes file = WriteSzx(*s);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8),
              (Bytes{0x5A, 0x58, 0x53, 0x54, 0x01, 0x04, 0x01, 0x00}));
    std::vector<SzxBlock> blocks = Blocks(file);
    // CRTR, Z80R, SPCR, three RAMP blocks and KEYB. The snapshot sets no ay or joystick, so
    // neither gets a block.
    ASSERT_EQ(blocks.size(), 7u);
    EXPECT_EQ(blocks[0].data, Cat({{'M', 'y', 'E', 'm', 'u'}, Bytes(27, 0), {1, 0, 0, 0}}));
    // Words are stored low byte first: 0x1234 gives 0x34, 0x12, and the cycle count 14335, which
    // is 0x37FF, gives 0xFF, 0x37, 0x00, 0x00.
    EXPECT_EQ(blocks[1].data,
              (Bytes{0x44, 0x00, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x5C, 0x4A, 0xFF, 0x00, 0x80, 0x3F, 0x17,
                     0x01, 0x01, 0x01, 0xFF, 0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}));
    EXPECT_EQ(blocks[2].data, (Bytes{0x07, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(blocks[6].id, "KEYB");
    EXPECT_EQ(blocks[6].data, (Bytes{0x00, 0x00, 0x00, 0x00, 0x08}));
}

TEST(SzxWriteTest, CreatorNameKeepsItsTerminator) {
    auto s = std::make_unique<SzxSnapshot>();
    s->creator = SzxCreator{std::string(40, 'n'), 0, 0};
    std::vector<SzxBlock> blocks = Blocks(WriteSzx(*s));
    ASSERT_FALSE(blocks.empty());
    // The name field has 32 bytes, so 40 letters are cut to 31. The five zeros are the terminator
    // and the two 16-bit version numbers.
    EXPECT_EQ(blocks[0].data, Cat({Bytes(31, 'n'), Bytes(5, 0)}));
}
