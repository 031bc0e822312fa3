// The ROM's LD-BYTES on the free 48K ROM, run twice for each block: once trapped (the block
// loads at once) and once in real time through the EAR bit (a block with a pilot a T-state
// longer than the ROM's, which the trap leaves to the ROM). Both must leave the processor and
// memory alike, for success and for every failure.
#include "spectrum/frame_loop.h"
#include "tape_builder.h"

#include "machine/machine_state.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/registers.h"
#include "spectrum/frame.h"
#include "support/free_rom.h"
#include "support/test_platform.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
constexpr uint16_t returnAddress = 0x8000; // DI; JR $
constexpr uint16_t destination = 0x9000;

struct Outcome {
    uint16_t af, bc, de, hl, ix, altAF, sp, pc;
    bool iff1;
    Bytes memory; // at the destination
    int64_t tstates;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "AF %04X BC %04X DE %04X HL %04X IX %04X AF' %04X SP %04X PC %04X IFF1 %d", o.af,
                  o.bc, o.de, o.hl, o.ix, o.altAF, o.sp, o.pc, o.iff1);
    return out << text;
}

class RomLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        ResetMachineState();
        BuildParityTable();
        std::ifstream in(freeROM, std::ios::binary);
        in.read(reinterpret_cast<char*>(memory.banks[8]), 16384);
        EjectTape();
        tape.fastLoading = false;
        TestPlatform().onProcessEvents = [this] {
            if (cpu.pc == returnAddress + 1 || ++frames > 2000) machineStopRequested = true;
        };
    }
    void TearDown() override {
        EjectTape();
        hardware.exact = false;
        TestPlatform().onProcessEvents = nullptr;
    }

    // The machine as BASIC calls a ROM routine: the bytes at the destination, and a return
    // into DI; JR $ at returnAddress on the stack.
    static void PrepareRoutineCall(const Bytes& memory) {
        ClearRegisters();
        cpu.iy = 0x5C3A;
        cpu.im = 1;
        for (size_t i = 0; i < memory.size(); ++i)
            WriteByte(uint16_t(destination + i), memory[i]);
        WriteByte(returnAddress, 0xF3);
        WriteByte(returnAddress + 1, 0x18);
        WriteByte(returnAddress + 2, 0xFE);
        WriteByte(0xFEFE, returnAddress & 0xFF);
        WriteByte(0xFEFF, returnAddress >> 8);
        cpu.sp = 0xFEFE;
    }

    // Calls LD-BYTES with A = flag, IX = destination, DE = length, carry = load, over memory
    // that holds the given bytes at the destination.
    Outcome Call(const Bytes& block, bool instant, uint8_t flag, uint16_t length, bool load,
                 const Bytes& memory) {
        TapeBlock tapeBlock;
        std::vector<TapeBlock> blocks;
        std::string reason;
        TurboTimings slow;
        slow.pilot = 2169;
        slow.pilotPulses = 3223;
        const Bytes image =
            Cat({TzxHeader(), instant ? TzxStandard(block) : TzxTurbo(block, slow)});
        EXPECT_TRUE(ReadTapeImage(image, true, blocks, reason)) << reason;
        InsertTape(std::move(blocks), "test.tzx");

        PrepareRoutineCall(memory);
        cpu.a = flag;
        cpu.ix = destination;
        cpu.de = length;
        cpu.flagC = load;
        cpu.pc = 0x0556;
        frames = 0;
        const int64_t start = MachineTstates();
        RunMachine();
        machineStopRequested = false;

        Outcome o{GetAF(), GetBC(), cpu.de,   cpu.hl, cpu.ix, cpu.altAF,
                  cpu.sp,  cpu.pc,  cpu.iff1, {},     0};
        for (size_t i = 0; i < memory.size(); ++i)
            o.memory.push_back(ReadByte(uint16_t(destination + i)));
        o.tstates = MachineTstates() - start;
        return o;
    }

    int frames = 0;
};

TEST_F(RomLoadingTest, InstantLoadingLeavesWhatTheRomLeaves) {
    const Bytes payload = {0x10, 0x20, 0x30, 0x40, 0x50};
    const Bytes data = RomBlock(0xFF, payload);
    Bytes badParity = data;
    badParity.back() ^= 1;
    const Bytes header = RomHeader(3, "code", 5, destination, 32768);
    const struct {
        const char* what;
        Bytes block;
        uint8_t flag;
        uint16_t length;
        bool load;
        Bytes memory;
    } cases[] = {
        {"load", data, 0xFF, 5, true, Bytes(8, 0xEE)},
        {"header", header, 0x00, 17, true, Bytes(18, 0xEE)},
        {"verify", data, 0xFF, 5, false, payload},
        {"verify mismatch", data, 0xFF, 5, false, {0x10, 0x20, 0x31, 0x40, 0x50}},
        {"wrong flag", data, 0x00, 5, true, Bytes(6, 0xEE)},
        {"bad checksum", badParity, 0xFF, 5, true, Bytes(6, 0xEE)},
        {"shorter than asked", data, 0xFF, 9, true, Bytes(10, 0xEE)},
        {"longer than asked", data, 0xFF, 3, true, Bytes(6, 0xEE)},
        {"no length", data, 0xFF, 0, true, Bytes(2, 0xEE)},
    };
    for (const auto& c : cases) {
        const Outcome realTime = Call(c.block, false, c.flag, c.length, c.load, c.memory);
        ASSERT_EQ(realTime.pc, returnAddress + 1) << c.what << ": the ROM did not return";
        const Outcome instant = Call(c.block, true, c.flag, c.length, c.load, c.memory);
        Outcome expected = realTime;
        expected.tstates = instant.tstates;
        EXPECT_EQ(instant, expected) << c.what;
        // Loading through the EAR bit takes the tape's time; the trap takes none of it.
        EXPECT_GT(realTime.tstates, 3223 * 2168) << c.what;
        EXPECT_LT(instant.tstates, 70000 * 2) << c.what;
    }
}

// With instant loading off the ROM reads a standard block through the EAR bit: the tape
// starts for it at once and plays in real time.
TEST_F(RomLoadingTest, InstantLoadingOffLeavesStandardBlocksToTheRom) {
    const Bytes payload = {9, 8, 7, 6};
    tape.instantLoading = false;
    const Outcome o = Call(RomBlock(0xFF, payload), true, 0xFF, 4, true, Bytes(5, 0));
    tape.instantLoading = true;
    ASSERT_EQ(o.pc, returnAddress + 1) << "the ROM did not return";
    EXPECT_TRUE(o.af & 1) << "carry: loaded";
    EXPECT_EQ(o.memory, (Bytes{9, 8, 7, 6, 0}));
    EXPECT_GT(o.tstates, 3223 * 2168);
    EXPECT_LT(o.tstates, 3223 * 2168 + 100 * 1710 + 70000) << "no wait before the tape started";
}

// SA-BYTES trapped (the block goes onto the tape) and run by the ROM through the MIC bit,
// entered past the trap's address with its first two instructions done by hand.
TEST_F(RomLoadingTest, InstantSavingLeavesWhatTheRomLeaves) {
    const Bytes source = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB};
    for (const auto& [flag, length] :
         {std::pair<uint8_t, uint16_t>{0xFF, 6}, {0x00, 4}, {0xFF, 0}}) {
        Outcome outcomes[2];
        for (bool instant : {false, true}) {
            EjectTape();
            PrepareRoutineCall(source);
            cpu.a = flag;
            cpu.ix = destination;
            cpu.de = length;
            cpu.pc = 0x04C2;
            if (!instant) { // LD HL,SA/LD-RET; PUSH HL
                cpu.hl = 0x053F;
                cpu.sp = 0xFEFC;
                WriteByte(0xFEFC, 0x3F);
                WriteByte(0xFEFD, 0x05);
                cpu.pc = 0x04C6;
            }
            frames = 0;
            RunMachine();
            machineStopRequested = false;
            outcomes[instant] = {GetAF(), GetBC(), cpu.de,   cpu.hl, cpu.ix, cpu.altAF,
                                 cpu.sp,  cpu.pc,  cpu.iff1, {},     0};
        }
        EXPECT_EQ(outcomes[0].pc, returnAddress + 1) << "the ROM did not return";
        EXPECT_EQ(outcomes[1], outcomes[0]) << "flag " << int(flag) << ", " << length << " bytes";
        ASSERT_EQ(TapeBlocks().size(), 1u);
        Bytes expected = RomBlock(flag, Bytes(source.begin(), source.begin() + length));
        const std::span<const uint8_t> saved = TapeBlocks()[0].Data();
        EXPECT_EQ(Bytes(saved.begin(), saved.end()), expected);
        EXPECT_TRUE(tape.changed);
    }
}

// The trap acts only where the 48K BASIC ROM is paged in: bank 8 on the 48K, ROM 1 (bank 9)
// on the 128 and +2, ROM 3 (bank 11) on the +2A and +3, or their ROM 1 where the free BASIC
// stands in for it.
TEST_F(RomLoadingTest, TrapFollowsTheBasicRomsBank) {
    InsertTape({MakeStandardBlock(RomBlock(0xFF, {1}), 0)}, "one.tap");
    const struct {
        int32_t model, bank;
        bool traps;
    } cases[] = {{0, 8, true},  {1, 9, true},  {1, 8, false}, {2, 9, true},
                 {3, 11, true}, {4, 11, true}, {4, 9, true},  {4, 10, false}};
    for (const auto& c : cases) {
        std::memcpy(memory.banks[c.bank], memory.banks[8], 16384);
        hardware.model = Model(c.model);
        paging.slotBank[0] = paging.slotBank[4] = uint8_t(c.bank);
        RewindTape();
        cpu.pc = 0x0556;
        RunTapeTrap();
        EXPECT_EQ(cpu.pc == 0x053F, c.traps) << "model " << c.model << ", bank " << c.bank;
    }
    hardware.model = Model(0);
    paging.slotBank[0] = paging.slotBank[4] = 8;
}

TEST_F(RomLoadingTest, ExactTimingLoadsInstantlyAndInRealTimeAlike) {
    hardware.exact = true;
    const Bytes data = RomBlock(0xFF, {1, 2, 3, 4});
    const Outcome realTime = Call(data, false, 0xFF, 4, true, Bytes(5, 0));
    ASSERT_EQ(realTime.pc, returnAddress + 1) << "the ROM did not return";
    EXPECT_TRUE(realTime.af & 1) << "carry: loaded";
    Outcome instant = Call(data, true, 0xFF, 4, true, Bytes(5, 0));
    instant.tstates = realTime.tstates;
    EXPECT_EQ(instant, realTime);
}

} // namespace
