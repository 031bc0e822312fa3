/*
 * Saves scrambled machine states with SaveZ80 and checks the result byte by byte, then by loading
 * it back. A saved file is a 55-byte header followed by blocks of packed bank data. BlockPages
 * compares the blocks with CompressBank, which proves their order and content but not that the
 * packing can be undone; DecodeItems unpacks them by its own rules for that. Both checks read live
 * memory, so the machine must not change between the save and the check.
 */
#include "snapshot_fixture.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/z80.h"
#include "snapshots/z80_blocks.h"
#include "sound/ay.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <cstring>

namespace {
using Bytes = std::vector<uint8_t>;
using Z80SaveTest = SnapshotTest;

// Pages of the blocks after the 55 header bytes, checking that each block holds its bank.
std::vector<int> BlockPages(const Bytes& file) {
    std::vector<int> pages;
    // A block opens with its length, low byte first, and its page. The length counts the data
    // alone, so the next block lies 3 + length bytes on.
    for (size_t at = 55; at + 3 <= file.size();) {
        size_t length = file[at] | file[at + 1] << 8;
        int page = file[at + 2];
        // Page 3 holds bank 0 and page 10 holds bank 7.
        Bytes expected = CompressBank(page - 3);
        EXPECT_EQ(Bytes(file.begin() + long(at) + 3, file.begin() + long(at + 3 + length)),
                  expected)
            << "page " << page;
        pages.push_back(page);
        at += 3 + length;
        EXPECT_LE(at, file.size());
    }
    return pages;
}
} // namespace

TEST_F(Z80SaveTest, HeaderFields) {
    SelectModel(Model(3));
    ScrambleMachine(3);
    PortOut(0x7FFD, 0x13);
    PortOut(0x00FE, 3);
    PortOut(0xFFFD, 9);
    // Only seven bits of rLow count: 0x3C5 & 0x7F is 0x45, expected in byte 11. Bit 7 of R comes
    // from rHigh and goes to bit 0 of byte 12, below the border colour.
    cpu.rLow = 0x3C5;
    cpu.rHigh = 0x85;
    cpu.iff1 = true;
    cpu.iff2 = false;
    cpu.im = 2;
    cpu.pc = 0xFACE;
    ASSERT_TRUE(SaveZ80(Path("a.z80")));
    Bytes f = ReadFile(Path("a.z80"));
    ASSERT_GE(f.size(), 55u);
    EXPECT_EQ(f[0], cpu.a);
    EXPECT_EQ(f[1], GetFlagsByte());
    EXPECT_EQ(f[2], cpu.c);
    EXPECT_EQ(f[3], cpu.b);
    EXPECT_EQ(f[4] | f[5] << 8, cpu.hl);
    // A zero here, where the oldest format kept PC, tells a reader that a longer header follows;
    // PC itself is in bytes 32 and 33.
    EXPECT_EQ(f[6] | f[7] << 8, 0);
    EXPECT_EQ(f[8] | f[9] << 8, cpu.sp);
    EXPECT_EQ(f[10], cpu.i);
    EXPECT_EQ(f[11], 0x45);
    EXPECT_EQ(f[12], 3 << 1 | 1);
    EXPECT_EQ(f[13] | f[14] << 8, cpu.de);
    EXPECT_EQ(f[15] | f[16] << 8, cpu.altBC);
    EXPECT_EQ(f[17] | f[18] << 8, cpu.altDE);
    EXPECT_EQ(f[19] | f[20] << 8, cpu.altHL);
    // Unlike the other pairs, this one is stored high byte first.
    EXPECT_EQ(f[21] << 8 | f[22], cpu.altAF);
    EXPECT_EQ(f[23] | f[24] << 8, cpu.iy);
    EXPECT_EQ(f[25] | f[26] << 8, cpu.ix);
    EXPECT_EQ(f[27], 255);
    // 255 although iff2 is false: both interrupt bytes follow iff1.
    EXPECT_EQ(f[28], 255);
    EXPECT_EQ(f[29], 2);
    // 30 basic bytes, this two-byte length and the 23 bytes it announces make 55.
    EXPECT_EQ(f[30] | f[31] << 8, 23);
    EXPECT_EQ(f[32] | f[33] << 8, 0xFACE);
    EXPECT_EQ(f[34], 3);
    EXPECT_EQ(f[35], 0x13);
    EXPECT_EQ(f[36], 0);
    EXPECT_EQ(f[37], 3);
    EXPECT_EQ(f[38], 9);
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(f[39 + r], ay.registers[r]) << r;
    EXPECT_EQ(BlockPages(f), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));

    // Without bit 7 of rHigh, byte 12 drops from 7 to 6.
    cpu.rHigh = 0x05;
    cpu.iff1 = false;
    ASSERT_TRUE(SaveZ80(Path("a.z80")));
    f = ReadFile(Path("a.z80"));
    EXPECT_EQ(f[12], 3 << 1);
    EXPECT_EQ(f[27], 0);
    EXPECT_EQ(f[28], 0);
}

TEST_F(Z80SaveTest, FortyEightKModelWritesModeZeroAndPagesEightFourFive) {
    ScrambleMachine(4);
    paging.last7FFD = 0x17; // left from an earlier 128K model; not the 48K's
    ASSERT_TRUE(SaveZ80(Path("a.z80")));
    Bytes f = ReadFile(Path("a.z80"));
    EXPECT_EQ(f[34], 0);
    EXPECT_EQ(f[35], 0);
    // Banks 5, 1 and 2, in that file order.
    EXPECT_EQ(BlockPages(f), (std::vector<int>{8, 4, 5}));
}

TEST_F(Z80SaveTest, RoundTripOnEveryModel) {
    for (int model = 0; model <= 4; ++model) {
        SCOPED_TRACE(model);
        SelectModel(Model(model));
        ScrambleMachine(300 + model);
        if (model == 2) PortOut(0x7FFD, 0x2D); // locked, second screen
        MachineState saved = MachineState::Capture();
        ASSERT_TRUE(SaveZ80(Path("round.z80")));
        // Saving must leave the running machine untouched.
        ExpectSameState(saved, MachineState::Capture());

        SelectModel(Model(model == 0 ? 1 : model));
        // A different seed, so that matching state can only have come from the file.
        ScrambleMachine(400 + model);
        ASSERT_TRUE(LoadZ80(Path("round.z80")));
        ExpectRestoredState(saved, MachineState::Capture(), model == 0);
        EXPECT_TRUE(Messages().empty());
    }
}

namespace {
// A reader of the saved blocks that shares no code with the writer or the loader.
Bytes DecodeItems(const Bytes& items) {
    Bytes out;
    for (size_t i = 0; i < items.size();) {
        // Two marks open a run of four bytes: ED ED 05 41 gives five times 41. A single ED stands
        // for itself.
        if (items[i] == 0xED && i + 1 < items.size() && items[i + 1] == 0xED) {
            EXPECT_LE(i + 4, items.size()) << "a run cut short";
            // EXPECT_LE does not leave the function, so this keeps the reads below inside the
            // data.
            if (i + 4 > items.size()) break;
            out.insert(out.end(), items[i + 2], items[i + 3]);
            i += 4;
        } else {
            out.push_back(items[i++]);
        }
    }
    return out;
}
} // namespace

TEST_F(Z80SaveTest, AnIndependentReaderGetsEveryBankBack) {
    SelectModel(Model(1));
    ScrambleMachine(7);
    // Marks and runs at the awkward places: a lone mark before a run, marks in a row, a run
    // longer than 255, a mark as the bank's last byte.
    std::memset(memory.banks[0], 0xED, 300);
    // If a run came straight after this mark, ED ED ED 06 00 would read as 237 times 06.
    memory.banks[3][0] = 0xED;
    std::memset(memory.banks[3] + 1, 0x00, 6);
    memory.banks[3][7] = 0xED;
    memory.banks[3][8] = 0xED;
    memory.banks[3][9] = 0x41;
    // Fills the bank to its end; a count byte reaches 255, so 384 equal bytes need more than one
    // run.
    std::memset(memory.banks[4] + 16000, 0x77, 384);
    memory.banks[6][16383] = 0xED;
    memory.banks[6][16382] = 0x12;
    ASSERT_TRUE(SaveZ80(Path("a.z80")));
    Bytes f = ReadFile(Path("a.z80"));
    size_t at = 55;
    for (int bank = 0; bank < 8; ++bank) {
        SCOPED_TRACE(bank);
        ASSERT_LE(at + 3, f.size());
        size_t length = f[at] | f[at + 1] << 8;
        // In this format 0xFFFF marks an unpacked block, which DecodeItems would misread.
        EXPECT_NE(length, 0xFFFFu);
        EXPECT_EQ(f[at + 2], bank + 3);
        ASSERT_LE(at + 3 + length, f.size());
        Bytes items(f.begin() + long(at + 3), f.begin() + long(at + 3 + length));
        EXPECT_EQ(DecodeItems(items), Bytes(memory.banks[bank], memory.banks[bank] + 16384));
        at += 3 + length;
    }
    EXPECT_EQ(at, f.size());
}
