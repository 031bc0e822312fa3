/*
 * Checks that ParseSzx turns the bytes of a ZX-State file into the right SzxSnapshot, or refuses
 * the file with an exact reason. The files are put together in memory with SzxFileBuilder, so a
 * test can change a field, a block or a claimed size before Build() makes the bytes. Accepted
 * files go through Parsed(), and two tests compare the whole snapshot, so a field wrongly filled
 * fails as surely as one missed. Refused files start from one sound 48K file, each damaged in one
 * way, and the snapshot passed in must come back unchanged.
 */
#include "snapshots/szx_file.h"
#include "szx_file_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace szx_test;

namespace {

// The data of the 48K example in the format's documentation, block by block.
const Bytes exampleCreator = {0x4D, 0x79, 0x45, 0x6D, 0x75, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
// Words are little-endian: 0x34, 0x12 is BC 0x1234. Bytes 22 and 23 are PC, 29 to 32 the T-states,
// 34 the flags, and 35 and 36 MEMPTR, which makes 37 bytes.
const Bytes exampleProcessor = {0x44, 0x00, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xFF, 0xFF,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x5C,
                                0x4A, 0xFF, 0x00, 0x80, 0x3F, 0x17, 0x01, 0x01, 0x01, 0xFF,
                                0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
// Border, port 0x7FFD, a second paging byte and the last OUT to 0xFE, then four bytes that no
// expected field reflects.
const Bytes exampleUla = {0x07, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x00};
// Page 5: all zeros, as a 39-byte zlib stream.
const Bytes exampleZeroPage = {0x01, 0x00, 0x05, 0x78, 0x9C, 0xED, 0xC1, 0x31, 0x01, 0x00, 0x00,
                               0x00, 0xC2, 0xA0, 0xF5, 0x4F, 0x6D, 0x0C, 0x1F, 0xA0, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x80, 0xB7, 0x01, 0x40, 0x00, 0x00, 0x01};
// Four bytes of flags, then the joystick, where 8 must read as szxJoystickNone.
const Bytes exampleKeyboard = {0x00, 0x00, 0x00, 0x00, 0x08};

// The snapshot lives on the heap because it can hold eight 16K pages. A refusal is recorded with
// EXPECT_TRUE, as ASSERT cannot be used in a function that returns a value, so the caller still
// gets a snapshot and goes on.
std::unique_ptr<SzxSnapshot> Parsed(const Bytes& file) {
    auto snapshot = std::make_unique<SzxSnapshot>();
    std::string reason;
    EXPECT_TRUE(ParseSzx(file, *snapshot, reason)) << reason;
    return snapshot;
}

// The copy has no bounds check, so bytes must be exactly one page long, as PagePattern makes them.
SzxPage Page(const Bytes& bytes) {
    SzxPage page;
    std::copy(bytes.begin(), bytes.end(), page.begin());
    return page;
}

} // namespace

TEST(SzxReadTest, ReadsTheDocumentedExample) {
    Bytes zeroPage0 = exampleZeroPage;
    // Byte 2 of a RAMP block is the page number and lies outside the zlib stream, so the same
    // compressed zeros serve for page 0 with the checksum still right.
    zeroPage0[2] = 0;
    Bytes file = SzxFileBuilder(1)
                     .Add("CRTR", exampleCreator)
                     .Add("Z80R", exampleProcessor)
                     .Add("SPCR", exampleUla)
                     .Add("RAMP", exampleZeroPage)
                     .Add("RAMP", RawRamp(2, PagePattern(2)))
                     .Add("RAMP", zeroPage0)
                     .Add("KEYB", exampleKeyboard)
                     .Build();
    auto expected = std::make_unique<SzxSnapshot>();
    expected->machine = SzxMachine::Spectrum48K;
    expected->creator = SzxCreator{"MyEmu", 1, 0};
    SzxProcessor& cpu = expected->cpu;
    cpu.af = 0x0044;
    cpu.bc = 0x1234;
    cpu.de = 0x5678;
    cpu.hl = 0x9ABC;
    cpu.altAF = 0xFFFF;
    cpu.iy = 0x5C3A;
    cpu.sp = 0xFF4A;
    cpu.pc = 0x8000;
    cpu.i = 0x3F;
    cpu.r = 0x17;
    cpu.iff1 = cpu.iff2 = true;
    cpu.im = 1;
    // Bytes 29 to 32 are FF 37 00 00, which is 0x37FF.
    cpu.frameTStates = 14335;
    cpu.memptr = 0x8000; // and not halted: the flags are byte 34, not the next block's 'S'
    expected->ula = {7, 0, 0, 0x17};
    expected->pages[5] = SzxPage{};
    expected->pages[2] = Page(PagePattern(2));
    expected->pages[0] = SzxPage{};
    expected->keyboard = SzxKeyboard{false, szxJoystickNone};
    EXPECT_EQ(*Parsed(file), *expected);
}

// Every block of a +2A, in an unusual order, longer blocks than the fields known, values the
// hardware would mask, and blocks kept by nobody.
TEST(SzxReadTest, ReadsEveryKeptBlockOfA128KFamilyFile) {
    // The reader is expected to keep 31 of the 32 bytes and to turn the control character 0x01
    // into a question mark: "Tool?" and 26 times x.
    Bytes creatorName(32, 'x');
    std::copy_n("Tool\x01", 5, creatorName.begin()); // and no NUL in the 32 bytes
    // Machine 4 is the +2A. In the flags 0x03, bit 0 chooses the alternate timings and bit 1 is
    // the unknown one.
    SzxFileBuilder builder(4, 5, 0x03);
    // The Z80R data is 24 + 5 + 4 + 2 + 2 + 3 = 40 bytes, so the last three 0xFF lie beyond the 37
    // known and must not reach any field.
    builder
        .Add("Z80R", Cat({{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                           0xDD, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
                          {0xA5, 0xC3, 0x01, 0x00, 0x02},
                          Little(70196, 4),
                          {0x07, 0xFD},
                          Little(0xBEEF, 2),
                          {0xFF, 0xFF, 0xFF}}))
        .Add("ZXPR", {0x01, 0x00})
        .Add("SPCR", {0x0A, 0x1F, 0x05, 0x1A, 0xFF, 0xFF, 0xFF, 0xFF});
    // Pages run from 7 down to 0, odd ones raw and even ones compressed, so a reader that goes by
    // block order instead of the page number fails.
    for (int page = 7; page >= 0; --page)
        builder.Add("RAMP", page % 2 ? RawRamp(uint8_t(page), PagePattern(page))
                                     : PackedRamp(uint8_t(page), PagePattern(page)));
    // Registers 1 and 13 have bits set that the AY does not use, and they must come back whole.
    Bytes ayRegisters = {0, 0xFF, 0, 0, 0, 0, 0, 0x38, 0, 0, 0, 0, 0, 0xFE, 0, 0};
    builder.Add("CRTR", Cat({creatorName, Little(0x0102, 2), Little(0x0304, 2), {9, 9, 9, 9}}))
        .Add("AY", Cat({{0x00, 16}, ayRegisters}))
        .Add("TAPE", Bytes(28, 0))
        .Add("KEYB", Cat({Little(1, 4), {3}}))
        .Add("IF1", {})
        .Add("JOY", Cat({Little(1, 4), {0, 4}}));

    auto expected = std::make_unique<SzxSnapshot>();
    expected->machine = SzxMachine::Plus2A;
    expected->alternateTimings = true; // and the unknown flag bit is ignored
    expected->creator = SzxCreator{"Tool?" + std::string(26, 'x'), 0x0102, 0x0304};
    // Filled by position, so the values must follow the order of SzxProcessor's fields. The flags
    // byte 0xFD is 1111 1101 in binary: bits 0 and 2 are set and bit 1, halted, is clear, hence
    // true, false, true before MEMPTR.
    expected->cpu = {0x2211, 0x4433, 0x6655, 0x8877, 0xAA99, 0xCCBB, 0xEEDD, 0x01FF,
                     0x0302, 0x0504, 0x0706, 0x0908, 0xA5,   0xC3,   true,   false,
                     2,      70196,  7,      true,   false,  true,   0xBEEF};
    expected->ula = {0x0A, 0x1F, 0x05, 0x1A};
    for (int page = 0; page < 8; ++page)
        expected->pages[size_t(page)] = Page(PagePattern(page));
    expected->ay = SzxAy{0, 16, {}};
    std::copy(ayRegisters.begin(), ayRegisters.end(), expected->ay->registers.begin());
    expected->keyboard = SzxKeyboard{true, szxJoystickSinclair1};
    expected->joystick = SzxJoystick{true, szxJoystickKempston, szxJoystickSinclair2};
    // ZXPR, TAPE and the empty IF1 are the three blocks counted but not kept.
    expected->skippedBlocks = 3;
    EXPECT_EQ(*Parsed(builder.Build()), *expected);
}

// Fields whose meaning came with a later version of the format.
TEST(SzxReadTest, VersionGovernedFields) {
    struct Case {
        uint8_t minor;
        size_t keyboardSize;
        uint16_t memptr;
        uint8_t portFE;
        uint8_t keyboardJoystick;
    };
    // The port 0xFE byte and the keyboard joystick count from minor version 1, MEMPTR from 4. The
    // file holds 0x1A and 0xBEEF in every case, so a zero here means the reader ignored bytes that
    // were there. Minor 9 stands for later versions, which must read like 4.
    const Case cases[] = {
        {0, 4, 0, 0x00, szxJoystickNone},        {1, 5, 0, 0x1A, szxJoystickCursor},
        {3, 5, 0, 0x1A, szxJoystickCursor},      {4, 5, 0xBEEF, 0x1A, szxJoystickCursor},
        {9, 5, 0xBEEF, 0x1A, szxJoystickCursor},
    };
    for (const Case& c : cases) {
        Bytes processor(37, 0);
        processor[35] = 0xEF;
        processor[36] = 0xBE;
        SzxFileBuilder builder(1, c.minor);
        builder.Add("Z80R", processor)
            .Add("SPCR", {0x02, 0, 0, 0x1A, 0, 0, 0, 0})
            .Add("KEYB", Bytes{0, 0, 0, 0, szxJoystickCursor});
        // For minor 0 this cuts off the fifth byte, the joystick, and a KEYB block of four bytes
        // must still be accepted.
        builder.Find("KEYB").data.resize(c.keyboardSize);
        for (uint8_t page : {0, 2, 5})
            builder.Add("RAMP", PackedRamp(page, Bytes(16384, 0)));
        auto snapshot = Parsed(builder.Build());
        EXPECT_EQ(snapshot->cpu.memptr, c.memptr) << "minor " << int(c.minor);
        EXPECT_EQ(snapshot->ula.portFE, c.portFE) << "minor " << int(c.minor);
        EXPECT_EQ(snapshot->keyboard->keyboardJoystick, c.keyboardJoystick)
            << "minor " << int(c.minor);
    }
}

namespace {

// A sound 48K file of uncompressed pages, so that every offset is fixed: Z80R at 8, SPCR at
// 53, pages 5, 2 and 0 at 69, 16464 and 32859, KEYB at 49254, 49267 bytes in all.
SzxFileBuilder Sound48K() {
    // Each block adds an 8-byte header to its data, so Z80R takes 8 + 37 = 45 bytes and SPCR
    // starts at 53. The refusal messages quote these offsets, so a change to the blocks, their
    // order or their sizes changes the expected texts too.
    SzxFileBuilder builder(1);
    builder.Add("Z80R", exampleProcessor).Add("SPCR", exampleUla);
    // The order counts: Find("RAMP", 1) is page 2 and Find("RAMP", 2) is page 0.
    for (uint8_t page : {5, 2, 0})
        builder.Add("RAMP", RawRamp(page, PagePattern(page)));
    builder.Add("KEYB", exampleKeyboard);
    return builder;
}

// Replaces the whole block data, so the caller supplies the flags and page number as well, usually
// through Ramp().
void SetPage0(SzxFileBuilder& file, Bytes data) {
    file.Find("RAMP", 2).data = std::move(data);
}

} // namespace

TEST(SzxReadTest, RefusesDamagedFilesWholeAndSaysWhy) {
    const Bytes zeros(16384, 0);
    const Bytes zeroStream = Zlib(zeros);
    struct Case {
        // Damage is done to the builder, not to the finished bytes. Block headers therefore follow
        // the new data length unless the case sets size itself, which is how a false claim is
        // made.
        std::function<void(SzxFileBuilder&)> damage;
        std::string reason;
    };
    // Renaming a block makes it one the reader does not know, so the block it was counts as
    // missing. The 49251 bytes that follow the Z80R header are 49267 less its offset 8 and its
    // 8-byte header.
    const Case cases[] = {
        {[](auto& f) { f.header.resize(5), f.blocks.clear(); },
         "the file is 5 bytes long, too short for a ZX-State header"},
        {[](auto& f) { f.header[3] = 'U'; }, "it does not begin with the ZX-State mark ZXST"},
        {[](auto& f) { f.header[4] = 2; },
         "it is ZX-State version 2.4, and only version 1 can be read"},
        {[](auto& f) { f.header[6] = 7; },
         "it is a snapshot of a Pentagon 128 (machine 7), which Mirelt does not emulate"},
        {[](auto& f) { f.header[6] = 200; },
         "it is a snapshot of machine 200, which Mirelt does not emulate"},
        {[](auto& f) {
             // Three bytes after the last block are fewer than the eight of a block header.
             f.trailing = {'J', 'O', 'Y'};
         },
         "the file ends inside the header of the block at offset 49267"},
        {[](auto& f) { f.Find("KEYB").size = 6; },
         "its KEYB block at offset 49254 claims 6 bytes, but only 5 follow"},
        {[](auto& f) { f.Find("Z80R").size = 0xFFFFFFFF; },
         "its Z80R block at offset 8 claims 4294967295 bytes, but only 49251 follow"},
        {[](auto& f) { f.Find("Z80R").id = "Z80S"; },
         "it has no Z80R block (the processor's registers)"},
        {[](auto& f) { f.Find("SPCR").id = "SPCS"; },
         "it has no SPCR block (the ULA and paging registers)"},
        {[](auto& f) { f.Find("RAMP", 1).id = "RAMQ"; },
         "it has no RAMP block for page 2, which a 48K Spectrum snapshot needs"},
        {[](auto& f) { f.header[6] = 2; },
         "it has no RAMP block for page 1, which a Spectrum 128 snapshot needs"},
        {[](auto& f) { f.Add("Z80R", exampleProcessor); }, "it holds two Z80R blocks"},
        {[](auto& f) { f.Add("KEYB", exampleKeyboard); }, "it holds two KEYB blocks"},
        {[](auto& f) { f.Add("MRLT", {1}).Add("MRLT", {1}); }, "it holds two MRLT blocks"},
        {[](auto& f) { f.Find("Z80R").data.pop_back(); },
         "its Z80R block is 36 bytes long, shorter than the 37 it needs"},
        {[](auto& f) { f.Find("SPCR").data.pop_back(); },
         "its SPCR block is 7 bytes long, shorter than the 8 it needs"},
        {[](auto& f) { f.Add("AY", Bytes(17, 0)); },
         "its AY block is 17 bytes long, shorter than the 18 it needs"},
        {[](auto& f) { f.Find("KEYB").data.pop_back(), f.Find("KEYB").data.pop_back(); },
         "its KEYB block is 3 bytes long, shorter than the 4 it needs"},
        {[](auto& f) { f.Add("JOY", Bytes(5, 0)); },
         "its JOY block is 5 bytes long, shorter than the 6 it needs"},
        {[](auto& f) { f.Add("CRTR", Bytes(35, 0)); },
         "its CRTR block is 35 bytes long, shorter than the 36 it needs"},
        {[](auto& f) {
             // Flags alone, without the page number, so the message cannot name a page.
             SetPage0(f, {0x01, 0x00});
         },
         "its RAMP block is 2 bytes long, shorter than the 3 it needs"},
        {[](auto& f) { f.Find("RAMP", 2).data[2] = 8; },
         "its RAMP block for page 8 names a page these machines do not have (they have 0 to 7)"},
        {[](auto& f) { f.Find("RAMP", 2).data[2] = 5; }, "it holds two RAMP blocks for page 5"},
        {[](auto& f) { f.Find("RAMP", 2).data.pop_back(); },
         "its RAMP block for page 0 holds 16383 bytes, not 16384"},
        {[](auto& f) { SetPage0(f, Ramp(1, 0, Zlib(Bytes(16383, 0)))); },
         "its RAMP block for page 0 unpacks to 16383 bytes, not 16384"},
        {[](auto& f) { SetPage0(f, Ramp(1, 0, Zlib(Bytes(16385, 0)))); },
         "its RAMP block for page 0 unpacks to more than 16384 bytes"},
        {[&](auto& f) {
             // The data still unpacks to the right 16384 zeros, so only checking the stream's
             // checksum can reveal this damage.
             Bytes stream = zeroStream;
             stream.back() ^= 1; // the checksum
             SetPage0(f, Ramp(1, 0, stream));
         },
         "its RAMP block for page 0 holds damaged compressed data"},
        {[&](auto& f) { // raw deflate, without the zlib header and checksum
             SetPage0(f, Ramp(1, 0, Bytes(zeroStream.begin() + 2, zeroStream.end() - 4)));
         },
         "its RAMP block for page 0 holds damaged compressed data"},
        {[&](auto& f) { SetPage0(f, Ramp(1, 0, Bytes(zeroStream.begin(), zeroStream.end() - 5))); },
         "its RAMP block for page 0 ends inside its compressed data"},
        {[](auto& f) { SetPage0(f, Ramp(1, 0, {})); },
         "its RAMP block for page 0 ends inside its compressed data"},
    };
    {
        // The undamaged file must load, or the refusals below could come from a fault in the base
        // file instead of the damage.
        auto sound = Parsed(Sound48K().Build());
        EXPECT_EQ(sound->keyboard, (SzxKeyboard{false, szxJoystickNone}));
    }
    for (const Case& c : cases) {
        // Built anew for each case, since damage() changes it in place.
        SzxFileBuilder file = Sound48K();
        c.damage(file);
        auto snapshot = std::make_unique<SzxSnapshot>();
        // A value that differs from a fresh snapshot's, so that a reader which clears or partly
        // fills its output before refusing is caught.
        snapshot->cpu.pc = 0x1234;
        const SzxSnapshot before = *snapshot;
        std::string reason;
        EXPECT_FALSE(ParseSzx(file.Build(), *snapshot, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(*snapshot == before) << c.reason;
    }
}
