// A loader of the test's own, as turbo loaders are written: it times each pulse by counting
// its polls of the EAR bit between edges and takes a bit from every second pulse, short or
// long. It reads one stream of bits from a generalized data block, a pure data block, a turbo
// block and a direct recording, played in real time across many frames.
#include "rom_speed_loader.h"
#include "spectrum/frame_loop.h"
#include "tape_builder.h"

#include "machine/machine_state.h"
#include "processor/execute.h"
#include "spectrum/frame.h"
#include "support/test_platform.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t shortPulse = 1140, longPulse = 2280; // 30 and 60 polls of 38 T-states
constexpr uint16_t loaderEnd = 0x801F;

// HL = 0x9000, D = bytes to read; each bit is shifted into (HL) from the right.
Bytes Loader(uint8_t bytes) {
    return {
        0xF3,              // 8000 di
        0x21, 0x00,  0x90, // 8001 ld hl,0x9000
        0x16, bytes,       // 8004 ld d,bytes
        0xDB, 0xFE,        // 8006 in a,(0xFE)
        0xE6, 0x40,        // 8008 and 0x40
        0x5F,              // 800A ld e,a        the level now
        0x06, 0x08,        // 800B ld b,8
        0xCD, 0x21,  0x80, // 800D call edge     the bit's first pulse
        0xCD, 0x21,  0x80, // 8010 call edge     its second, timed in C
        0x79,              // 8013 ld a,c
        0xFE, 0x2D,        // 8014 cp 45
        0x3F,              // 8016 ccf           carry for a long pulse
        0xCB, 0x16,        // 8017 rl (hl)
        0x10, 0xF2,        // 8019 djnz 800D
        0x23,              // 801B inc hl
        0x15,              // 801C dec d
        0x20, 0xEC,        // 801D jr nz,800B
        0x18, 0xFE,        // 801F jr $
        0x0E, 0x00,        // 8021 edge: ld c,0
        0x0C,              // 8023 inc c
        0xDB, 0xFE,        // 8024 in a,(0xFE)
        0xE6, 0x40,        // 8026 and 0x40
        0xBB,              // 8028 cp e
        0x28, 0xF8,        // 8029 jr z,8023
        0x5F,              // 802B ld e,a
        0xC9,              // 802C ret
    };
}

Bytes Pack(const std::vector<bool>& bits) {
    Bytes bytes((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) bytes[i / 8] |= uint8_t(0x80 >> (i % 8));
    return bytes;
}

void AddBits(std::vector<bool>& bits, const Bytes& data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        bits.push_back((data[i / 8] >> (7 - i % 8)) & 1);
}

TEST(CustomLoaderTest, ReadsEveryKindOfDataBlockThroughTheEarBit) {
    ResetMachineState();
    EjectTape();
    std::vector<bool> bits;

    // Generalized: symbol 0 two short pulses, 1 two long, each opening with an edge, and a
    // closing symbol 2 of one T-state that gives the last pulse its edge.
    // Data symbols, 2 bits each: 1 0 1 1 0 0 1 0, then the closing 2.
    const Bytes generalized =
        Cat({Bytes{0x00, shortPulse & 0xFF, shortPulse >> 8, shortPulse & 0xFF, shortPulse >> 8,
                   0x00, longPulse & 0xFF, longPulse >> 8, longPulse & 0xFF, longPulse >> 8, 0x00,
                   1, 0, 0, 0},
             Bytes{0b01000101, 0b00000100, 0b10000000}});
    AddBits(bits, {0b10110010}, 8);

    const Bytes pure = {0x5A, 0xC3};
    AddBits(bits, pure, 16);

    // Turbo with no pilot: the two long sync pulses read as a one, then 15 bits of data.
    TurboTimings turbo{100, longPulse, longPulse, shortPulse, longPulse, 0, 7, 0};
    const Bytes turboData = {0x81, 0x7E};
    bits.push_back(true);
    AddBits(bits, turboData, 15);

    // A direct recording at one sample per short pulse. Every block before leaves the level
    // high (each pulse pair restores it; the closing symbol flipped it up), so each bit is a
    // run at the high level, then one at the low, and a last high sample closes it.
    const Bytes recorded = {0x96};
    std::vector<bool> samples;
    for (size_t i = 0; i < 8; ++i) {
        const bool one = (recorded[0] >> (7 - i)) & 1;
        for (bool level : {true, false})
            for (int n = 0; n < (one ? 2 : 1); ++n)
                samples.push_back(level);
    }
    samples.push_back(true);
    AddBits(bits, recorded, 8);
    const Bytes sampleBytes = Pack(samples);

    const Bytes image =
        Cat({TzxHeader(), TzxGeneralized(0, 0, 0, 0, 9, 2, 3, generalized),
             TzxPureData(pure, shortPulse, longPulse, 8, 0), TzxTurbo(turboData, turbo),
             TzxDirect(sampleBytes, shortPulse,
                       uint8_t(samples.size() % 8 ? samples.size() % 8 : 8), 0)});
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(image, true, blocks, reason)) << reason;
    InsertTape(std::move(blocks), "custom.tzx");

    const Bytes expected = Pack(bits);
    const Bytes loader = Loader(uint8_t(expected.size()));
    for (size_t i = 0; i < loader.size(); ++i)
        WriteByte(uint16_t(0x8000 + i), loader[i]);
    cpu.pc = 0x8000;
    int frames = 0;
    TestPlatform().onProcessEvents = [&] {
        if (cpu.pc == loaderEnd || ++frames > 500) machineStopRequested = true;
    };
    PlayTape();
    RunMachine();
    machineStopRequested = false;
    TestPlatform().onProcessEvents = nullptr;

    ASSERT_EQ(cpu.pc, loaderEnd) << "the loader did not finish";
    EXPECT_GT(frames, 1) << "the tape ran across frame ends";
    Bytes loaded;
    for (size_t i = 0; i < expected.size(); ++i)
        loaded.push_back(ReadByte(uint16_t(0x9000 + i)));
    EXPECT_EQ(loaded, expected);
    EjectTape();
}

// The tape as a game's BASIC loader leaves it: its program and its own loader read by the ROM
// (at once, by the trap), the tape stopped in the pause after them. The loader of its own then
// polls the EAR bit, which starts the tape, though the block is one the ROM could read.
TEST(CustomLoaderTest, LoaderOfItsOwnStartsTheTapeAfterTheRomsBlocks) {
    ResetMachineState();
    EjectTape();
    Bytes attributes;
    for (int i = 0; i < 768; ++i)
        attributes.push_back(uint8_t(i * 7 + 3));
    const Bytes data = RomBlock(0xFF, attributes);
    const Bytes loader = RomSpeedLoader(0x57FF, uint16_t(data.size()));
    const Bytes basic = {0x00, 0x0A, 0x02, 0x00, 0xEA, 0x0D}; // 10 REM
    const Bytes image =
        Cat({TapBlock(RomHeader(0, "game", 6, 10, 6)), TapBlock(RomBlock(0xFF, basic)),
             TapBlock(RomHeader(3, "loader", uint16_t(loader.size()), 0x8000, 32768)),
             TapBlock(RomBlock(0xFF, loader)), TapBlock(data)});
    std::vector<TapeBlock> blocks;
    std::string reason;
    ASSERT_TRUE(ReadTapeImage(image, false, blocks, reason)) << reason;
    InsertTape(std::move(blocks), "game.tap");
    for (int32_t block = 0; block < 4; ++block) {
        ASSERT_EQ(TapeSeekLoadableBlock(), block);
        TapeSkipBlockData();
    }
    EXPECT_EQ(TapeStatusText(), "Tape: block 4 of 5, stopped");

    for (size_t i = 0; i < loader.size(); ++i)
        WriteByte(uint16_t(romSpeedLoaderStart + i), loader[i]);
    cpu.pc = romSpeedLoaderStart;
    int frames = 0;
    TestPlatform().onProcessEvents = [&] {
        if (cpu.pc == romSpeedLoaderDone || ++frames > 1000) machineStopRequested = true;
    };
    RunMachine();
    machineStopRequested = false;
    ASSERT_EQ(cpu.pc, romSpeedLoaderDone) << "the loader never heard its block";
    Bytes loaded;
    for (uint16_t i = 0; i < 768; ++i)
        loaded.push_back(ReadByte(uint16_t(0x5800 + i)));
    EXPECT_EQ(loaded, attributes);

    // The loader no longer reads: the tape stops by itself, at its end.
    frames = 0;
    TestPlatform().onProcessEvents = [&] {
        if (++frames > 120) machineStopRequested = true;
    };
    RunMachine();
    machineStopRequested = false;
    TestPlatform().onProcessEvents = nullptr;
    EXPECT_FALSE(tape.playing);
    EXPECT_EQ(TapeStatusText(), "Tape: at the end, 5 blocks");
    EjectTape();
}

} // namespace
