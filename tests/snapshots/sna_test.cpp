/*
 * Checks that .sna snapshots load into the emulated Spectrum and are written from it byte for byte
 * as the 48K and 128K layouts demand. Load tests build a file with MakeFile, patch header bytes,
 * pass it to LoadSNAFromBytes and read the global cpu, memory, paging and hardware state. Save
 * tests set that same state, call SaveSNA and look at single offsets of the result. Since the
 * machine is global, a test puts it in a differing state before a load, so that a match can only
 * come from the file.
 */
#include "platform/user_file.h"
#include "snapshot_fixture.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "snapshots/sna.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <cstring>

namespace {
// Fill bytes tell where a block came from: 0x10 to 0x12 for the three blocks after the header,
// 0x20 upwards for those after the port byte. A bank's contents thus name the file block it was
// loaded from.
class SnaTest : public SnapshotTest {
  protected:
    // A file of the given size whose bytes after the header are the fill byte of their block.
    std::vector<uint8_t> MakeFile(size_t size, uint8_t port7FFD = 0) {
        std::vector<uint8_t> file(size, 0);
        // Each memset writes a whole 16384 bytes, so a size must not end inside one of these three
        // blocks. The 48K size is exactly 27 + 3 * 16384 = 49179.
        for (size_t block = 0; snaHeaderSize + block * 16384 < size && block < 3; ++block)
            std::memset(&file[snaHeaderSize + block * 16384], int(0x10 + block), 16384);
        if (size > sna48Size) {
            file[49181] = port7FFD;
            // Four bytes follow the first three blocks: PC at 49179, the port value at 49181 and
            // one more, so the remaining banks begin at 49183. The 128K sizes leave five or six
            // blocks here.
            for (size_t offset = 49183, n = 0; offset < size; offset += 16384, ++n)
                std::memset(&file[offset], int(0x20 + n), std::min<size_t>(16384, size - offset));
        }
        return file;
    }
};
} // namespace

TEST_F(SnaTest, HeaderFieldsLoadIntoTheRegisters) {
    std::vector<uint8_t> file = MakeFile(sna48Size);
    // Words are stored low byte first: 0x11, 0x22 at offsets 1 and 2 must become 0x2211. Nearly
    // all bytes differ, so a swapped pair or a register read from the wrong offset shows up.
    const uint8_t header[snaHeaderSize] = {0x3F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                           0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01, 0x02, 0x03,
                                           0x04, 0xFB, 0x85, 0xD7, 0x9A, 0x00, 0x90, 0x02, 0x0A};
    std::memcpy(file.data(), header, sizeof header);
    file[27 + 16384 + 0x1000] = 0x34; // the word at SP 0x9000, in bank 1
    file[27 + 16384 + 0x1000 + 1] = 0x12;
    // Both start out set, so the two checks for false below prove that the load cleared them.
    cpu.iff1 = cpu.iff2 = true;
    ASSERT_TRUE(LoadSNAFromBytes(file, "C:\\games\\jet.sna"));

    EXPECT_EQ(cpu.i, 0x3F);
    EXPECT_EQ(cpu.altHL, 0x2211);
    EXPECT_EQ(cpu.altDE, 0x4433);
    EXPECT_EQ(cpu.altBC, 0x6655);
    EXPECT_EQ(cpu.altAF, 0x8877);
    EXPECT_EQ(cpu.hl, 0xAA99);
    EXPECT_EQ(cpu.de, 0xCCBB);
    EXPECT_EQ(GetBC(), 0xEEDD);
    EXPECT_EQ(cpu.iy, 0x0201);
    EXPECT_EQ(cpu.ix, 0x0403);
    EXPECT_FALSE(cpu.iff1); // 0xFB has bit 2 clear
    EXPECT_FALSE(cpu.iff2);
    EXPECT_EQ(cpu.rLow, 0x85u);
    EXPECT_EQ(cpu.rHigh, 0x85);
    EXPECT_EQ(GetAF(), 0x9AD7);
    EXPECT_EQ(cpu.im, 2);
    // The border byte is 0x0A, and its low three bits give colour 2.
    EXPECT_EQ(TestPlatform().backgroundColour, borderColours[2]);
    EXPECT_EQ(cpu.pc, 0x1234); // popped from the stack
    EXPECT_EQ(cpu.sp, 0x9002);
    EXPECT_EQ(memory.banks[1][0x1000], 0x34); // the two bytes stay
    EXPECT_EQ(TestPlatform().caption, "Mirelt - jet.sna");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SnaTest, InterruptBitTwoEnablesBothFlipFlops) {
    std::vector<uint8_t> file = MakeFile(sna48Size);
    file[19] = 0x04;
    file[23] = 0x00;
    // SP becomes 0x8000, so the PC is popped from RAM that the file supplies.
    file[24] = 0x80;
    ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
    EXPECT_TRUE(cpu.iff1);
    EXPECT_TRUE(cpu.iff2);
}

TEST_F(SnaTest, FortyEightKLayoutFillsBanksFiveOneTwoAndSelectsThe48K) {
    // Starting from another model makes the switch to Model(0) visible, and with it the ROM byte
    // checked at the end.
    SelectModel(Model(3));
    std::vector<uint8_t> file = MakeFile(sna48Size);
    file[24] = 0x80;
    ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
    EXPECT_EQ(hardware.model, Model(0));
    EXPECT_EQ(memory.banks[5][0], 0x10);
    EXPECT_EQ(memory.banks[1][16383], 0x11);
    EXPECT_EQ(memory.banks[2][0], 0x12);
    EXPECT_EQ(memory.banks[8][0], DummyRomByte("spectrum.rom"));
}

// Bank order of the 128K layout by the paged bank, and the two file sizes.
TEST_F(SnaTest, OneTwentyEightKLayoutBanksByPortValue) {
    struct Case {
        uint8_t port;
        size_t size;
        std::vector<int> rest; // banks that take the blocks after the port byte, in order
    };
    // The bank in bits 0 to 2 of the port value supplies the third block. 0x11 pages bank 1,
    // leaving five banks to follow; 0x02 and 0x05 page a bank already stored as block one or two,
    // so it appears twice and six banks remain.
    const Case cases[] = {{0x11, sna128Size, {0, 3, 4, 6, 7}},
                          {0x02, sna128SixBanksSize, {0, 1, 3, 4, 6, 7}},
                          {0x05, sna128SixBanksSize, {0, 1, 3, 4, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.port));
        // Wipes what the previous case loaded, so stale fill bytes cannot pass. The array also
        // holds the ROM banks, hence the model is selected afterwards.
        std::memset(memory.banks, 0, sizeof memory.banks);
        SelectModel(Model(1));
        std::vector<uint8_t> file = MakeFile(c.size, c.port);
        file[49179] = 0x78;
        file[49180] = 0x56;
        ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
        EXPECT_EQ(cpu.pc, 0x5678);
        EXPECT_EQ(paging.last7FFD, c.port);
        EXPECT_EQ(paging.slotBank[3], c.port & 7);
        // When bank 2 or 5 is paged, its two copies in the file carry different fill bytes, and
        // the later one, 0x12, is expected to win. The two conditions below skip the earlier copy
        // in that case.
        EXPECT_EQ(memory.banks[c.port & 7][0], 0x12);
        if ((c.port & 7) != 5) {
            EXPECT_EQ(memory.banks[5][0], 0x10);
        }
        if ((c.port & 7) != 2) {
            EXPECT_EQ(memory.banks[2][0], 0x11);
        }
        for (size_t n = 0; n < c.rest.size(); ++n)
            EXPECT_EQ(memory.banks[c.rest[n]][9], 0x20 + n);
    }
}

TEST_F(SnaTest, OneTwentyEightKFileSelectsThe128OnlyFromThe48K) {
    std::vector<uint8_t> file = MakeFile(sna128Size, 0x00);
    ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
    EXPECT_EQ(hardware.model, Model(1));
    SelectModel(Model(2));
    // Bit 5 locks the port until a reset, so the load has to lift the lock before it can page in
    // the banks the file asks for.
    PortOut(0x7FFD, 0x20); // the running program locks paging
    file[49181] = 0x1B;    // bank 3, second screen, ROM 1
    ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
    EXPECT_EQ(hardware.model, Model(2));
    EXPECT_EQ(paging.slotBank[3], 3);
    EXPECT_EQ(paging.slotBank[0], 9);
    EXPECT_EQ(paging.slotBank[4], 9);
    EXPECT_EQ(paging.screenBank, 7);
    EXPECT_TRUE(paging.enabled);
    // 0x21 is the lock bit plus bank 1. Bank 1 must still end up in slot 3, so the lock may take
    // effect only together with the paging, not ahead of it.
    file[49181] = 0x21; // its own lock stays
    ASSERT_TRUE(LoadSNAFromBytes(file, "a.sna"));
    EXPECT_FALSE(paging.enabled);
    EXPECT_EQ(paging.slotBank[3], 1);
}

TEST_F(SnaTest, SavedHeaderEncodesRegistersAndBorder) {
    ScrambleMachine(7);
    cpu.rHigh = 0x80;
    // Bit 7 of R comes from rHigh and the rest from rLow: 0x80 | 0x05 gives the 0x85 expected at
    // offset 20.
    cpu.rLow = 0x1234505; // only bits 0..6 count
    cpu.iff1 = true;
    // The flip-flops differ on purpose: the saved 4 shows that a clear iff2 does not hide a set
    // iff1.
    cpu.iff2 = false;
    cpu.im = 1;
    cpu.sp = 0xC000;
    cpu.pc = 0xBEEF;
    PortOut(0x00FE, 6);
    ASSERT_TRUE(SaveSNA(Path("a.sna")));
    std::vector<uint8_t> file = ReadFile(Path("a.sna"));
    ASSERT_EQ(file.size(), sna48Size);
    EXPECT_EQ(file[19], 4);
    EXPECT_EQ(file[20], 0x85);
    EXPECT_EQ(file[21], GetFlagsByte());
    EXPECT_EQ(file[22], cpu.a);
    EXPECT_EQ(file[13], cpu.c);
    EXPECT_EQ(file[14], cpu.b);
    EXPECT_EQ(file[23] | file[24] << 8, 0xBFFE); // below the pushed PC
    EXPECT_EQ(file[25], 1);
    EXPECT_EQ(file[26], 6);
    EXPECT_EQ(cpu.sp, 0xC000);
    EXPECT_EQ(cpu.pc, 0xBEEF);
    // The file's RAM starts at address 0x4000, so the word at 0xBFFE lies at 27 + 0x7FFE.
    EXPECT_EQ(file[27 + 0x8000 - 2], 0xEF); // the file holds the pushed PC
    EXPECT_EQ(file[27 + 0x8000 - 1], 0xBE);
}

// The 48K layout puts the program counter below SP in the file's RAM; the machine is never
// changed, and where that place is not RAM the save is refused and writes nothing.
TEST_F(SnaTest, SaveWithTheStackAtEveryEdge) {
    // Both bytes of the pushed PC, at SP - 1 and SP - 2, must fall in 0x4000 to 0xFFFF. SP 0x0000
    // wraps to 0xFFFE and works; SP 0x0001 would put one byte at 0x0000, and SP 0x4001 one at
    // 0x3FFF, so both are refused.
    const struct {
        uint16_t sp;
        bool saved;
    } cases[] = {
        {0x0000, true},  {0x0001, false}, {0x0002, false}, {0x3FFF, false},
        {0x4000, false}, {0x4001, false}, {0x4002, true},  {0x4003, true},
        {0x8000, true},  {0xFFFE, true},  {0xFFFF, true},
    };
    WriteFile(Path("old.sna"), {1, 2, 3});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "SP " << std::hex << c.sp);
        ScrambleMachine(c.sp);
        cpu.sp = c.sp;
        cpu.pc = 0x9ABC;
        Messages().clear();
        const MachineState before = MachineState::Capture();
        EXPECT_EQ(SaveSNA(Path("old.sna")), c.saved);
        ASSERT_TRUE(before == MachineState::Capture()) << "saving changed the machine";
        std::vector<uint8_t> file = ReadFile(Path("old.sna"));
        if (!c.saved) {
            EXPECT_EQ(file, (std::vector<uint8_t>{1, 2, 3}));
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0].icon, MessageIcon::Exclamation);
            EXPECT_NE(Messages()[0].text.find("'" + Path("old.sna") + "' was not saved"),
                      std::string::npos);
            EXPECT_NE(Messages()[0].text.find("Z80 format"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(Messages().empty());
        ASSERT_EQ(file.size(), sna48Size);
        // The cast brings the result back to 16 bits: for SP 0 it gives 0xFFFE where plain int
        // arithmetic gives -2.
        const uint16_t pushed = uint16_t(c.sp - 2);
        EXPECT_EQ(file[23] | file[24] << 8, pushed);
        EXPECT_EQ(file[27 + pushed - 0x4000], 0xBC);
        EXPECT_EQ(file[27 + pushed - 0x4000 + 1], 0x9A);
        // Loading it back gives the same registers, SP and PC included.
        MachineState saved = MachineState::Capture();
        ScrambleMachine(1);
        ASSERT_TRUE(LoadSNA(Path("old.sna")));
        EXPECT_EQ(cpu.sp, c.sp);
        EXPECT_EQ(cpu.pc, 0x9ABC);
        // RAM is left out of the comparison, because the loaded memory holds the PC below SP and
        // the saved machine did not.
        EXPECT_EQ(saved.registers, MachineState::Capture().registers);
        WriteFile(Path("old.sna"), {1, 2, 3});
    }
}

TEST_F(SnaTest, SavedOneTwentyEightKLayoutWithBankFivePagedTwice) {
    SelectModel(Model(1));
    ScrambleMachine(8);
    // 0x15 pages bank 5 with ROM 1, so bank 5 is written both as the first block and as the paged
    // third one.
    PortOut(0x7FFD, 0x15);
    ASSERT_TRUE(SaveSNA(Path("a.sna")));
    std::vector<uint8_t> file = ReadFile(Path("a.sna"));
    ASSERT_EQ(file.size(), sna128SixBanksSize);
    const int order[] = {5, 2, 5, 0, 1, 3, 4, 6, 7};
    size_t offsets[] = {27, 16411, 32795, 49183, 65567, 81951, 98335, 114719, 131103};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(std::memcmp(&file[offsets[i]], memory.banks[order[i]], 16384), 0) << i;
    EXPECT_EQ(file[49179] | file[49180] << 8, cpu.pc);
    EXPECT_EQ(file[49181], 0x15);
    EXPECT_EQ(file[49182], 0);
}

TEST_F(SnaTest, RoundTripOnEveryModel) {
    for (int model = 0; model <= 4; ++model) {
        SCOPED_TRACE(model);
        SelectModel(Model(model));
        ScrambleMachine(100 + model);
        // Done after ScrambleMachine, whose own port writes leave paging unlocked. The value pages
        // bank 2, so this model also covers the six-bank size.
        if (model == 4) PortOut(0x7FFD, 0x3A); // locked, second screen
        MachineState saved = MachineState::Capture();
        ASSERT_TRUE(SaveSNA(Path("round.sna")));
        ASSERT_TRUE(saved == MachineState::Capture()) << "saving changed the machine";
        if (model == 0) {
            // Loaded back, the two bytes below SP hold the program counter the file kept there.
            const size_t stack = 1 * 16384 + (cpu.sp - 2 - 0x8000);
            ASSERT_GE(cpu.sp, 0x8002); // in bank 1, as ScrambleMachine leaves it
            saved.memory[stack] = uint8_t(cpu.pc);
            saved.memory[stack + 1] = uint8_t(cpu.pc >> 8);
        }
        EXPECT_EQ(ReadFile(Path("round.sna")).size(),
                  model == 0                                                 ? sna48Size
                  : (paging.last7FFD & 7) == 2 || (paging.last7FFD & 7) == 5 ? sna128SixBanksSize
                                                                             : sna128Size);

        // A 48K file has to switch the model back by itself. A 128K file does not say which model
        // wrote it, so the right one is selected beforehand.
        SelectModel(Model(model == 0 ? 1 : model));
        ScrambleMachine(200 + model);
        ASSERT_TRUE(LoadSNA(Path("round.sna")));
        // The AY is left out, since the SNA layout has no place for its registers and the second
        // scramble has changed them.
        ExpectRestoredState(saved, MachineState::Capture(), model == 0, false);
        EXPECT_TRUE(Messages().empty());
    }
}

// A colon ends the folder part just as either slash does, so a drive with no slash after it is
// dropped too.
TEST(FileNameOnlyTest, StripsDriveAndFoldersOfEitherSlash) {
    EXPECT_EQ(FileNameOnly("C:\\games\\jet.sna"), "jet.sna");
    EXPECT_EQ(FileNameOnly("jet.sna"), "jet.sna");
    EXPECT_EQ(FileNameOnly("/home/ann/games/jet set.z80"), "jet set.z80");
    EXPECT_EQ(FileNameOnly("C:jet.sna"), "jet.sna");
    EXPECT_EQ(FileNameOnly("D:\\a/b\\c/d.sna"), "d.sna");
    EXPECT_EQ(FileNameOnly(""), "");
}
