/*
 * Loads Z80 snapshots from memory through LoadZ80FromBytes and checks what they leave in the
 * machine's globals: cpu, memory, paging, ay and hardware. Most files come from Z80FileBuilder,
 * whose default PC of 0 marks a version 2 or 3 file that needs an additional header next, while a
 * PC other than 0 gives version 1. Many tests first fill the banks with 0x99, so that a byte the
 * load did not touch can be told from one it wrote or cleared. User-visible warnings are read from
 * Messages, which the tests clear between loads where they count them.
 */
#include "snapshot_fixture.h"
#include "z80_file_builder.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/z80.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <algorithm>
#include <cstring>

namespace {
using Bytes = std::vector<uint8_t>;
using Z80LoadTest = SnapshotTest;

std::string HardwareWarning(const std::string& name) {
    return "Mirelt does not support the required hardware platform (" + name +
           ") for this snapshot. This snapshot may not function correctly in Mirelt.";
}
} // namespace

TEST_F(Z80LoadTest, MainHeaderFields) {
    Z80FileBuilder z80(0x8000);
    // Byte 12 is 0x0B: bit 0 gives bit 7 of R, bits 1 to 3 give border 5, and bit 5 is clear, so
    // the memory is not compressed. Byte 29 is 0xFE, whose low two bits give interrupt mode 2.
    const uint8_t header[30] = {0x12, 0xD7, 0x34, 0x56, 0x78, 0x9A, 0x00, 0x80, 0xCD, 0xAB,
                                0x3F, 0xFF, 0x0B, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01, 0x00, 0xFE};
    std::memcpy(z80.bytes.data(), header, 30);
    z80.bytes.resize(30 + 49152, 0x42);
    ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "/games/x.z80"));
    EXPECT_EQ(cpu.a, 0x12);
    EXPECT_EQ(GetFlagsByte(), 0xD7);
    EXPECT_EQ(GetBC(), 0x5634);
    EXPECT_EQ(cpu.hl, 0x9A78);
    EXPECT_EQ(cpu.pc, 0x8000);
    EXPECT_EQ(cpu.sp, 0xABCD);
    EXPECT_EQ(cpu.i, 0x3F);
    EXPECT_EQ(cpu.rLow, 0xFFu); // bit 7 from byte 12
    EXPECT_EQ(cpu.rHigh, 0xFF);
    EXPECT_EQ(TestPlatform().backgroundColour, borderColours[5]);
    EXPECT_EQ(cpu.de, 0x2211);
    EXPECT_EQ(cpu.altBC, 0x4433);
    EXPECT_EQ(cpu.altDE, 0x6655);
    EXPECT_EQ(cpu.altHL, 0x8877);
    EXPECT_EQ(cpu.altAF, 0x99AA); // A' first
    EXPECT_EQ(cpu.iy, 0xCCBB);
    EXPECT_EQ(cpu.ix, 0xEEDD);
    EXPECT_TRUE(cpu.iff1);
    // Byte 28 of the header is 0, yet iff2 is expected to be set, along with iff1, while byte 27
    // is 1.
    EXPECT_TRUE(cpu.iff2);
    EXPECT_EQ(cpu.im, 2);
    EXPECT_EQ(TestPlatform().caption, "Mirelt - x.z80");
}

TEST_F(Z80LoadTest, VersionOneUncompressed) {
    SelectModel(Model(1));
    Z80FileBuilder z80(0x8000);
    z80.bytes[12] = 255; // taken as 1: R bit 7, border black, not compressed
    z80.bytes[27] = 0;
    // The 48K of memory is stored in address order, which is banks 5, 1 and 2, so the fills 1, 2
    // and 3 must land there.
    for (int block = 0; block < 3; ++block)
        z80.bytes.insert(z80.bytes.end(), 16384, uint8_t(block + 1));
    ASSERT_EQ(z80.bytes.size(), 49182u);
    ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
    EXPECT_EQ(hardware.model, Model(0));
    EXPECT_EQ(cpu.pc, 0x8000);
    // The R byte in the header is 0, so the 0x80 comes wholly from bit 0 of byte 12.
    EXPECT_EQ(GetR(), 0x80);
    EXPECT_FALSE(cpu.iff1);
    EXPECT_EQ(TestPlatform().backgroundColour, borderColours[0]);
    EXPECT_EQ(memory.banks[5][0], 1);
    EXPECT_EQ(memory.banks[1][0], 2);
    EXPECT_EQ(memory.banks[2][16383], 3);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Z80LoadTest, VersionOneCompressedAndItsEndMarker) {
    Z80FileBuilder z80(0x6000);
    z80.bytes[12] = 0x20;
    // These seven bytes expand to eight: 0x01, five of 0x22, and a lone 0xED with its 0x00. That
    // leaves 49152 - 8 = 49144 bytes, which is 192 * 255 + 184, and 184 is the 0xB8 of the last
    // run.
    Bytes items = {0x01, 0xED, 0xED, 0x05, 0x22, 0xED, 0x00};
    z80.bytes.insert(z80.bytes.end(), items.begin(), items.end());
    for (int run = 0; run < 192; ++run) // the rest of the 48K's memory: 49144 bytes
        z80.bytes.insert(z80.bytes.end(), {0xED, 0xED, 0xFF, 0x33});
    z80.bytes.insert(z80.bytes.end(), {0xED, 0xED, 0xB8, 0x33});
    Bytes withMarker = z80.bytes;
    withMarker.insert(withMarker.end(), {0x00, 0xED, 0xED, 0x00});
    std::memset(memory.banks[5], 0x99, 16384);
    ASSERT_TRUE(LoadZ80FromBytes(withMarker, "a.z80"));
    EXPECT_EQ(Bytes(memory.banks[5], memory.banks[5] + 10),
              (Bytes{0x01, 0x22, 0x22, 0x22, 0x22, 0x22, 0xED, 0x00, 0x33, 0x33}));
    EXPECT_EQ(memory.banks[2][16383], 0x33);
    EXPECT_TRUE(Messages().empty());

    Bytes withoutMarker = z80.bytes;
    // Just the last byte of the marker differs. The memory is still complete, so the marker
    // message is the only one.
    withoutMarker.insert(withoutMarker.end(), {0x00, 0xED, 0xED, 0x01});
    ASSERT_TRUE(LoadZ80FromBytes(withoutMarker, "a.z80"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text,
              "Error in compressed Z80 file. Block end marker 0x00EDED00 is not present.");
    EXPECT_EQ(Messages()[0].icon, MessageIcon::None);
    EXPECT_EQ(TestPlatform().caption, "Mirelt - a.z80"); // loading completed
}

TEST_F(Z80LoadTest, CompressedDataStopsAtTheEndOfMemoryAndOfItsBank) {
    Z80FileBuilder v1(0x6000);
    v1.bytes[12] = 0x20;
    // 200 runs of 255 make 51000 bytes, 1848 more than the 49152 the three banks hold. The surplus
    // must be read through to reach the marker, but must not be written to another bank.
    for (int run = 0; run < 200; ++run)
        v1.bytes.insert(v1.bytes.end(), {0xED, 0xED, 0xFF, 0x55});
    v1.bytes.insert(v1.bytes.end(), {0x00, 0xED, 0xED, 0x00});
    std::memset(memory.banks, 0x99, sizeof memory.banks);
    ASSERT_TRUE(LoadZ80FromBytes(v1.bytes, "a.z80"));
    for (int bank : {5, 1, 2})
        EXPECT_EQ(memory.banks[bank][16383], 0x55);
    for (int bank : {0, 3, 4, 6, 7})
        EXPECT_EQ(memory.banks[bank][0], 0x99);
    EXPECT_TRUE(Messages().empty()); // the marker after the surplus items is found

    Z80FileBuilder v2;
    v2.Additional(23, 0x8000, 0);
    Bytes items;
    // 70 runs of 255 make 17850 bytes for a page of 16384. Bank 6 lies right after bank 5 in
    // memory, so a missing limit would show there as 0x66.
    for (int run = 0; run < 70; ++run)
        items.insert(items.end(), {0xED, 0xED, 0xFF, 0x66});
    v2.Block(8, items).RawBlock(4, 0x44).RawBlock(5, 0x45);
    std::memset(memory.banks, 0x99, sizeof memory.banks);
    ASSERT_TRUE(LoadZ80FromBytes(v2.bytes, "a.z80"));
    EXPECT_EQ(memory.banks[5][16383], 0x66);
    EXPECT_EQ(memory.banks[1][0], 0x44);
    for (int bank : {0, 3, 4, 6, 7})
        EXPECT_EQ(memory.banks[bank][0], 0x99) << bank;
}

// The hardware-mode table by version: model switch, warning and the sense of pages and paging.
TEST_F(Z80LoadTest, HardwareModesByVersion) {
    // The length tells the versions apart, and with them the meaning of a mode: 3 is a 128K
    // machine at length 23 but a 48K one at 54 or 55. SamROM and unknown modes keep the model that
    // was selected, yet take pages and paging in the 48K sense. A null warning means that no
    // message may appear.
    struct Case {
        uint16_t length;
        uint8_t mode;
        int startModel, model;
        const char* warning;
        bool sense128;
    };
    const Case cases[] = {
        {23, 0, 1, 0, nullptr, false},
        {23, 1, 3, 0, nullptr, false},
        {23, 2, 0, 0, "SamROM", false},
        {23, 2, 1, 1, "SamROM", false},
        {23, 3, 0, 1, nullptr, true},
        {54, 3, 1, 0, nullptr, false},
        {55, 3, 4, 0, nullptr, false},
        {23, 4, 0, 1, nullptr, true},
        {54, 4, 0, 1, nullptr, true},
        {54, 5, 2, 2, nullptr, true},
        {23, 6, 0, 1, "128K Spectrum + M.G.T.", true},
        {54, 7, 0, 4, nullptr, true},
        {23, 7, 3, 4, nullptr, true},
        {55, 12, 0, 2, nullptr, true},
        {54, 12, 4, 2, nullptr, true},
        {54, 13, 1, 3, nullptr, true},
        {23, 13, 0, 3, nullptr, true},
        {23, 8, 1, 1, "Unknown hardware platform", false},
        {54, 9, 0, 0, "Unknown hardware platform", false},
        {54, 14, 0, 0, "Unknown hardware platform", false},
        {54, 200, 0, 0, "Unknown hardware platform", false},
    };
    Bytes ayValues = {1, 2, 3, 4, 5, 6, 7, 0x3F, 8, 9, 10, 11, 12, 13, 14, 15};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.length << " mode " << int(c.mode));
        SelectModel(Model(c.startModel));
        Messages().clear();
        std::memset(memory.banks, 0x99, 8 * 16384);
        // A value that no file here selects, so it shows whether the load wrote the register
        // number. The 48K sense must leave it at 3.
        ay.selected = 3;
        Z80FileBuilder z80;
        // 0x1E puts bank 6 in slot 3 (low three bits), shows screen bank 7 (bit 3) and picks the
        // second ROM, bank 9 (bit 4). Of the register number 0x1B only the low four bits count,
        // which gives 11.
        z80.Additional(c.length, 0x1234, c.mode, 0x1E, 0, 0x1B, ayValues)
            .RawBlock(3, 0x33)
            .RawBlock(4, 0x44)
            .RawBlock(8, 0x88);
        // With these pages present a file is complete in either sense, so the message count below
        // covers the hardware warning alone.
        for (uint8_t page : {5, 6, 7, 9, 10}) // the rest of the 128's RAM
            z80.RawBlock(page, 0x77);
        ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
        EXPECT_EQ(cpu.pc, 0x1234);
        EXPECT_EQ(hardware.model, Model(c.model));
        if (c.warning) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0].text, HardwareWarning(c.warning));
            EXPECT_EQ(Messages()[0].icon, MessageIcon::None);
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        EXPECT_EQ(memory.banks[1][0], 0x44);
        EXPECT_EQ(memory.banks[5][0], 0x88);
        if (c.sense128) {
            EXPECT_EQ(memory.banks[0][0], 0x33);
            EXPECT_EQ(Bytes(paging.slotBank, paging.slotBank + 5), (Bytes{9, 5, 2, 6, 9}));
            EXPECT_EQ(paging.screenBank, 7);
            EXPECT_EQ(paging.last7FFD, 0x1E);
            EXPECT_EQ(ay.registers[7], 0x3F);
            EXPECT_EQ(ay.registers[15], 15);
            EXPECT_EQ(ay.selected, 11);
        } else {
            EXPECT_EQ(memory.banks[0][0], 0x99);
            EXPECT_EQ(Bytes(paging.slotBank, paging.slotBank + 5), (Bytes{8, 5, 1, 2, 8}));
            EXPECT_EQ(ay.selected, 3);
        }
    }
}

TEST_F(Z80LoadTest, PageTablesInBothSenses) {
    for (bool sense128 : {false, true}) {
        SCOPED_TRACE(sense128);
        std::memset(memory.banks, 0x99, sizeof memory.banks);
        Z80FileBuilder z80;
        z80.Additional(23, 0x8000, sense128 ? 4 : 0);
        for (uint8_t page = 0; page <= 12; ++page)
            z80.RawBlock(page, uint8_t(0x40 + page));
        ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
        // Bank 0..11 and the page it takes, 0 for none.
        const int pages48[12] = {0, 4, 5, 0, 0, 8, 0, 0, 0 /* ROM: page 0 */, 0, 0, 0};
        const int pages128[12] = {3, 4, 5, 6, 7, 8, 9, 10, 2, 0 /* ROM 1: page 0 */, 0, 0};
        for (int bank = 0; bank < 12; ++bank) {
            int page = sense128 ? pages128[bank] : pages48[bank];
            // Page 0 needs a test of its own, since 0 in the tables means that a bank gets no
            // page. It goes to bank 8 in the 48K sense and to bank 9 in the 128K one, where bank 8
            // takes page 2.
            bool romPageZero = bank == (sense128 ? 9 : 8);
            uint8_t expected = romPageZero ? 0x40 : page ? uint8_t(0x40 + page) : 0x99;
            EXPECT_EQ(memory.banks[bank][100], expected) << "bank " << bank;
        }
    }
}

TEST_F(Z80LoadTest, ShortAdditionalHeadersAndInterfaceOneWarning) {
    Z80FileBuilder none;
    // A length word of 0 with no fields after it. The PC of the main header is 0 as well, so the
    // load has no other PC to give and must replace 0x4444 with 0.
    none.Word(0);
    none.RawBlock(8, 0x21);
    SelectModel(Model(1));
    cpu.pc = 0x4444;
    ASSERT_TRUE(LoadZ80FromBytes(none.bytes, "a.z80"));
    EXPECT_EQ(cpu.pc, 0);
    EXPECT_EQ(hardware.model, Model(1)); // no mode, no switch
    EXPECT_EQ(memory.banks[5][0], 0x21);
    ASSERT_EQ(Messages().size(), 1u); // pages taken in the 48K sense
    EXPECT_NE(Messages()[0].text.find("lacks memory pages 4 and 5,"), std::string::npos);
    Messages().clear();

    Z80FileBuilder interface1;
    // Five bytes reach just as far as the Interface 1 field: two for the PC, then the mode, the
    // port value and 255. Additional cuts off the rest, so the sound register number lies outside
    // the header.
    interface1.Additional(5, 0x8000, 4, 0x10, 255);
    ay.selected = 5;
    ASSERT_TRUE(LoadZ80FromBytes(interface1.bytes, "a.z80"));
    ASSERT_EQ(Messages().size(), 2u); // and one for the missing pages
    EXPECT_EQ(Messages()[0].text, "This snapshot was saved with the Interface 1 ROM paged in. It "
                                  "may not run correctly in Mirelt.");
    EXPECT_EQ(ay.selected, 0); // no register number within L
    EXPECT_EQ(paging.slotBank[0], 9);
}

TEST_F(Z80LoadTest, OneTwentyEightKPagingAppliesOverALockAndKeepsItsOwn) {
    SelectModel(Model(2));
    // Bit 5 locks paging until a reset, so a load that went through the port in the ordinary way
    // would have no effect. The file's own value has to apply all the same.
    PortOut(0x7FFD, 0x20);
    Z80FileBuilder z80;
    z80.Additional(23, 0x8000, 3, 0x04);
    ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
    EXPECT_EQ(paging.slotBank[3], 4);
    EXPECT_TRUE(paging.enabled);
    // Offset 35 is the 0x7FFD field: 30 bytes of main header, 2 of length, then the PC and the
    // mode. 0x27 selects bank 7 and sets the lock bit, which must hold after the load.
    z80.bytes[35] = 0x27;
    ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
    EXPECT_EQ(paging.slotBank[3], 7);
    EXPECT_FALSE(paging.enabled);
    EXPECT_EQ(hardware.model, Model(2));
}

// A +3 file's 55-byte header ends with the last write to 0x1FFD, which maps the exact +3 as it
// was saved (here the all-RAM map of banks 4, 7, 6, 3); the simplified machine pages as a 128
// and ignores it.
TEST_F(Z80LoadTest, PortOneFFFDOfAVersionThreeFileMapsTheExactPlusThree) {
    Z80FileBuilder z80;
    z80.Additional(55, 0x8000, 7, 0x03);
    // The last byte of the file: 30 + 2 + 54 = 86. In 0x07 bit 0 turns on the all-RAM paging and
    // bits 1 and 2 choose the fourth of its maps.
    z80.bytes[86] = 0x07;
    for (const bool exact : {true, false}) {
        hardware.exact = exact;
        SelectModel(Model(0)); // the file's mode names the +3
        ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "plus3.z80"));
        EXPECT_EQ(hardware.model, Model(4));
        const std::array<int, 4> map = {paging.slotBank[0], paging.slotBank[1], paging.slotBank[2],
                                        paging.slotBank[3]};
        if (exact)
            EXPECT_EQ(map, (std::array<int, 4>{4, 7, 6, 3}));
        else
            EXPECT_EQ(map, (std::array<int, 4>{8, 5, 2, 3}));
    }
    z80.bytes.resize(86); // a 55-byte header cut before its last byte
    EXPECT_FALSE(LoadZ80FromBytes(z80.bytes, "plus3.z80"));
    // The flag is global and the loop ends with it false too; it stays false for the tests that
    // follow.
    hardware.exact = false;
}

TEST_F(Z80LoadTest, BlocksRawCompressedSkippedAndRepeated) {
    // Word returns nothing, so it can only end the chain. Its two bytes are fewer than the three
    // of a block header.
    Z80FileBuilder z80;
    z80.Additional(23, 0x8000, 0)
        .RawBlock(8, 0x11)
        .Block(1, {0xED, 0xED, 0xFF, 0x77}) // Interface 1 ROM: dropped
        .Block(11, {0x01})
        .Block(3, {0x02}) // no RAM bank in the 48K sense
        .Block(4, {0xED, 0xED, 0x03, 0x44, 0xED, 0x00})
        .Block(8, {0x55, 0x56}) // a second block for page 8 overwrites from 0
        .Word(0x1234);          // a length word alone at the end stops the blocks
    std::memset(memory.banks, 0x99, sizeof memory.banks);
    ASSERT_TRUE(LoadZ80FromBytes(z80.bytes, "a.z80"));
    // The second block for page 8 holds two bytes and leaves the rest of the first one in place.
    // The page was already full, so the message below does not name it.
    EXPECT_EQ(Bytes(memory.banks[5], memory.banks[5] + 4), (Bytes{0x55, 0x56, 0x11, 0x11}));
    EXPECT_EQ(memory.banks[5][16383], 0x11);
    EXPECT_EQ(Bytes(memory.banks[1], memory.banks[1] + 6),
              (Bytes{0x44, 0x44, 0x44, 0xED, 0x00, 0x00}));
    for (int bank : {0, 3, 4, 6, 7, 9, 10, 11})
        EXPECT_EQ(memory.banks[bank][0], 0x99) << bank;
    // The fill above overwrote bank 8 too, so the load itself must have put the ROM back.
    EXPECT_EQ(memory.banks[8][0], DummyRomByte("spectrum.rom"));
    // Page 5 has no block, and page 4 stops short: cleared, not left to the program before.
    EXPECT_TRUE(
        std::all_of(memory.banks[2], memory.banks[2] + 16384, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(memory.banks[1] + 5, memory.banks[1] + 16384,
                            [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text,
              "This snapshot lacks memory page 5 and the end of memory page 4, which its model "
              "needs. Mirelt has filled what is missing with zeros; the snapshot may not run "
              "correctly in Mirelt.");
    EXPECT_EQ(Messages()[0].icon, MessageIcon::None);
}

// A saved file cut after any of its blocks loads: the pages it still holds come back, the
// others are cleared, and one message names them.
TEST_F(Z80LoadTest, FileCutAtEveryBlockBoundary) {
    for (int model : {0, 1}) {
        SelectModel(Model(model));
        ScrambleMachine(uint32_t(40 + model));
        ASSERT_TRUE(SaveZ80(Path("whole.z80")));
        const MachineState saved = MachineState::Capture();
        const Bytes whole = ReadFile(Path("whole.z80"));
        std::vector<size_t> ends;
        std::vector<int> pages;
        // Blocks start after the main header, the length word and a 23-byte additional header.
        // Each has three bytes of its own, a length and a page, before its data, and ends collects
        // the offset where each one stops.
        for (size_t at = 30 + 2 + 23; at < whole.size();) {
            pages.push_back(whole[at + 2]);
            at += 3 + size_t(whole[at] | whole[at + 1] << 8);
            ends.push_back(at);
        }
        ASSERT_EQ(ends.back(), whole.size());
        ASSERT_EQ(pages.size(), model == 0 ? 3u : 8u);
        // Adds the cut right after the headers, so that ends[kept] is the size of a file with
        // exactly kept blocks, from none to all.
        ends.insert(ends.begin(), 30 + 2 + 23);
        for (size_t kept = 0; kept < ends.size(); ++kept) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", blocks " << kept);
            std::memset(memory.banks, 0x99, 8 * 16384);
            Messages().clear();
            ASSERT_TRUE(LoadZ80FromBytes(Bytes(whole.begin(), whole.begin() + ends[kept]), "a"));
            const MachineState loaded = MachineState::Capture();
            // The blocks not kept, in the order of the file; the message names pages in ascending
            // order, hence the sort.
            std::vector<int> missing(pages.begin() + kept, pages.end());
            std::sort(missing.begin(), missing.end());
            for (size_t i = 0; i < pages.size(); ++i) {
                // Page minus 3 serves both models: the 48K pages 4, 5 and 8 are banks 1, 2 and 5
                // in either sense.
                const int bank = pages[i] - 3;
                if (i < kept) {
                    ExpectSameBank(saved, loaded, bank);
                } else {
                    EXPECT_TRUE(std::all_of(memory.banks[bank], memory.banks[bank] + 16384,
                                            [](uint8_t b) { return b == 0; }))
                        << "bank " << bank;
                }
            }
            if (missing.empty()) {
                EXPECT_TRUE(Messages().empty());
                continue;
            }
            ASSERT_EQ(Messages().size(), 1u);
            std::string list;
            // Builds the list as the message words it, for example "4, 5 and 8" when a 48K file
            // keeps no block.
            for (size_t i = 0; i < missing.size(); ++i)
                list += (i == 0                    ? ""
                         : i + 1 == missing.size() ? " and "
                                                   : ", ") +
                        std::to_string(missing[i]);
            // The comma after the list is part of the search, so a message that went on to name
            // further pages would not match.
            EXPECT_NE(Messages()[0].text.find(
                          (missing.size() == 1 ? "lacks memory page " : "lacks memory pages ") +
                          list + ","),
                      std::string::npos)
                << Messages()[0].text;
        }
    }
}

// Damaged files whose memory data stops short, inside a page or before one: what the file
// gives comes back, the rest of each page is cleared rather than left to the program before,
// and one message names the pages.
TEST_F(Z80LoadTest, MemoryDataThatStopsShortIsClearedAndNamed) {
    constexpr uint8_t data = 0x5A;
    // count bytes of data as runs of at most 255.
    auto items = [](size_t count) {
        Bytes out;
        // items(1000) gives three runs of 255 and one of 235. The count in a run is a single byte,
        // hence the limit.
        for (; count > 0; count -= std::min<size_t>(count, 255))
            out.insert(out.end(), {0xED, 0xED, uint8_t(std::min<size_t>(count, 255)), data});
        return out;
    };
    auto version1 = [&](const Bytes& memory, bool marker) {
        Z80FileBuilder z80(0x8000);
        z80.bytes[12] = 0x20;
        z80.bytes.insert(z80.bytes.end(), memory.begin(), memory.end());
        if (marker) z80.bytes.insert(z80.bytes.end(), {0x00, 0xED, 0xED, 0x00});
        return z80.bytes;
    };
    Z80FileBuilder shortPage;
    shortPage.Additional(23, 0x8000, 0)
        .Block(8, Bytes(100, data))
        .RawBlock(4, data)
        .RawBlock(5, data);
    // Mode 4 at length 54 is a 128K machine, which needs pages 3 to 10. Page 9 gets 1000 of its
    // bytes, and they go to bank 6.
    Z80FileBuilder shortAndMissing;
    shortAndMissing.Additional(54, 0x8000, 4);
    for (uint8_t page = 3; page <= 8; ++page)
        shortAndMissing.RawBlock(page, data);
    shortAndMissing.Block(9, items(1000)); // page 10 has no block at all
    const std::string lacks = "This snapshot lacks ";
    const std::string zeros = ", which its model needs. Mirelt has filled what is missing with "
                              "zeros; the snapshot may not run correctly in Mirelt.";
    // Pages with no data at all are named first, then those that lack their end. Version 1 fills
    // banks 5, 1 and 2 in turn, so 20000 bytes give 16384 to the first, 3616 to the second and
    // none to the third, which is page 5. When the marker is absent too, its error and the list
    // share one message, split by a blank line.
    const struct {
        const char* name;
        Bytes file;
        int model;
        std::vector<std::pair<int, size_t>> filled; // RAM bank, bytes the file gives it
        std::string message;
    } cases[] = {
        {"version 1 with 20000 of its 49152 bytes",
         version1(items(20000), true),
         0,
         {{5, 16384}, {1, 20000 - 16384}, {2, 0}},
         lacks + "memory page 5 and the end of memory page 4" + zeros},
        {"version 1 cut short without its end marker",
         version1(Bytes(100, data), false), // the last four bytes are taken for the marker
         0,
         {{5, 96}, {1, 0}, {2, 0}},
         "Error in compressed Z80 file. Block end marker 0x00EDED00 is not present.\n\n" + lacks +
             "memory pages 4 and 5 and the end of memory page 8" + zeros},
        {"version 2 page of 100 bytes",
         shortPage.bytes,
         0,
         {{5, 100}, {1, 16384}, {2, 16384}},
         lacks + "the end of memory page 8" + zeros},
        {"version 3 128K page short and another missing",
         shortAndMissing.bytes,
         1,
         {{0, 16384},
          {1, 16384},
          {2, 16384},
          {3, 16384},
          {4, 16384},
          {5, 16384},
          {6, 1000},
          {7, 0}},
         lacks + "memory page 10 and the end of memory page 9" + zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the other model, so the check on hardware.model proves that the file made
        // the switch.
        SelectModel(Model(c.model == 0 ? 1 : 0)); // the file switches the model
        std::memset(memory.banks, 0x99, 8 * 16384);
        Messages().clear();
        ASSERT_TRUE(LoadZ80FromBytes(c.file, "damaged.z80"));
        EXPECT_EQ(hardware.model, Model(c.model));
        for (const auto& [bank, filled] : c.filled) {
            const uint8_t* ram = memory.banks[bank];
            EXPECT_TRUE(std::all_of(ram, ram + filled, [](uint8_t b) { return b == data; }))
                << "bank " << bank;
            // Everything past the file's bytes must be zero, not the 0x99 put there before. For a
            // full page this range is empty and the check passes.
            EXPECT_TRUE(std::all_of(ram + filled, ram + 16384, [](uint8_t b) { return b == 0; }))
                << "bank " << bank;
        }
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].text, c.message);
        EXPECT_EQ(TestPlatform().caption, "Mirelt - damaged.z80");
    }
}

TEST_F(Z80LoadTest, OpenSoundResetsTheGeneratorBeforeTheFileWritesIt) {
    // Gives all sixteen registers a value other than 0, so a reset can be seen. The file is a 48K
    // one, whose register values are not taken, so what is read afterwards comes from the reset or
    // from here.
    for (int r = 0; r < 16; ++r)
        AYWriteRegister(r, 9);
    Z80FileBuilder forty8;
    forty8.Additional(23, 0x8000, 0);
    soundOpen = true;
    ASSERT_TRUE(LoadZ80FromBytes(forty8.bytes, "a.z80"));
    soundOpen = false;
    EXPECT_EQ(ay.registers[14], 0);
    EXPECT_EQ(ay.registers[15], 9); // the reset leaves it
    // The first load cleared register 14, so it is set again to show that the second load, with
    // soundOpen false, leaves it alone.
    AYWriteRegister(14, 9);
    ASSERT_TRUE(LoadZ80FromBytes(forty8.bytes, "a.z80"));
    EXPECT_EQ(ay.registers[14], 9); // no reset while the sound is closed
}
