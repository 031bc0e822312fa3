// ZX-State snapshots of the running machine: saved and loaded back it is the machine that was
// saved, on every model in both timing modes; files of other writers load by the format's
// blocks alone; a damaged file leaves the machine as it was.
#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "machine/machine_state.h"
#include "machine/memory.h"
#include "machine/temp_folder.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "snapshots/szx.h"
#include "snapshots/szx_file.h"
#include "sound/sampling.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/models.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"
#include "szx_damaged_files.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace szx_test;

namespace {

// At 0x8000, interrupts off: pages bank 3 and screen 7 in (on the 128 types), sets the AY
// playing a tone, noise and an envelope, then writes the border, the beeper and the screen for
// ever. Assembled with pasmo.
// clang-format off
const std::vector<uint8_t> busyProgram = {
    0xF3, 0x31, 0x00, 0x7F, 0x01, 0xFD, 0x7F, 0x3E, 0x1B, 0xED, 0x79, 0x21, 0x38, 0x80, 0x1E,
    0x08, 0x01, 0xFD, 0xFF, 0x7E, 0xED, 0x79, 0x23, 0x06, 0xBF, 0x7E, 0xED, 0x79, 0x23, 0x1D,
    0x20, 0xF0, 0x21, 0x00, 0x40, 0x7D, 0xE6, 0x17, 0xD3, 0xFE, 0x77, 0xCB, 0xFC, 0x75, 0xCB,
    0xBC, 0x23, 0x7C, 0xFE, 0x58, 0x38, 0xEF, 0x26, 0x40, 0x18, 0xEB, 0x00, 0x40, 0x01, 0x01,
    0x06, 0x0A, 0x07, 0x36, 0x08, 0x10, 0x0A, 0x0F, 0x0B, 0x80, 0x0D, 0x0E,
};
// clang-format on
constexpr uint8_t haltOpcode = 0x76;

const Model models[] = {Model::Spectrum48K, Model::Spectrum128, Model::Plus2, Model::Plus2A,
                        Model::Plus3};

void Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        WriteByte(uint16_t(address + i), bytes[i]);
}

// As the frame loop runs them: the instruction (or in exact mode the interrupt) and its sound.
void Step() {
    const int32_t before = frameClock.tstateCounter;
    if (hardware.exact)
        StepExactBoundary();
    else
        StepInstruction();
    SoundTick(frameClock.tstateCounter - before);
}

// The RAM and ROM banks the model has; the others keep what an earlier model left there.
std::vector<int> BanksOf(Model model) {
    const ModelFacts& row = *FactsOf(model);
    std::vector<int> banks;
    if (row.pagingKind == PagingKind::None)
        banks = {5, 1, 2};
    else
        banks = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const ROMFile& rom : row.romFiles)
        if (rom.name) banks.push_back(rom.bank);
    return banks;
}

// Device by device, so that a failure names the part that differs. What a snapshot leaves to
// the running program (the keys and joystick held, the tape deck, the auto-loader) is not
// compared.
void ExpectSameMachine(const Machine& expected, const Machine& actual) {
    EXPECT_TRUE(expected.cpu == actual.cpu) << "the processor";
    EXPECT_TRUE(expected.frameClock == actual.frameClock) << "the frame clock";
    EXPECT_TRUE(expected.hardware == actual.hardware) << "the model and mode";
    for (int bank : BanksOf(expected.hardware.model))
        EXPECT_TRUE(std::equal(std::begin(expected.memory.banks[bank]),
                               std::end(expected.memory.banks[bank]),
                               std::begin(actual.memory.banks[bank])))
            << "bank " << bank;
    EXPECT_TRUE(expected.paging == actual.paging) << "the paging";
    EXPECT_TRUE(expected.ula == actual.ula) << "the ULA";
    EXPECT_TRUE(expected.screen == actual.screen) << "the picture";
    EXPECT_TRUE(expected.beeper == actual.beeper) << "the beeper";
    EXPECT_TRUE(expected.ay == actual.ay) << "the AY";
    EXPECT_TRUE(expected.sampling == actual.sampling) << "the sampling";
}

class SzxMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        for (Model model : models)
            for (const ROMFile& rom : FactsOf(model)->romFiles)
                if (rom.name)
                    folder.Write(rom.name, std::vector<uint8_t>(16384, uint8_t(rom.bank * 17)));
        TestPlatform().programFolder = folder.path;
        TestPlatform().messages.clear();
    }
    void TearDown() override {
        samplingKeepsAyShares = false;
        hardware.exact = false;
        SelectJoystick(joystickNone);
        BuildMachine(Model::Spectrum48K);
    }

    // The busy program run for some frames and into the middle of the next, the AY's channels
    // kept apart as for stereo.
    void RunBusyProgram(Model model, bool exact) {
        samplingKeepsAyShares = true;
        hardware.exact = exact;
        BuildMachine(model);
        Poke(0x8000, busyProgram);
        cpu.pc = 0x8000;
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        while (FrameTstate() < frameClock.tstatesPerFrame / 2)
            Step();
    }

    std::vector<uint8_t> Saved() {
        EXPECT_TRUE(SaveSZX(folder.File("saved.szx")));
        return folder.Read("saved.szx");
    }

    TempFolder folder;
};

struct RoundTrip {
    Model model;
    bool exact;
};

std::string RoundTripName(const RoundTrip& trip) {
    static const char* const names[] = {"48K", "128", "Plus2", "Plus2A", "Plus3"};
    return std::string(names[int(trip.model)]) + (trip.exact ? "Exact" : "Simplified");
}

class SzxRoundTripTest : public SzxMachineTest, public ::testing::WithParamInterface<RoundTrip> {};

// Saved in the middle of a frame with the AY playing, then loaded into a machine of another
// model that was somewhere else: the machine as it was saved, as a load shows it (the picture
// marked for redrawing and drawn, the keys let go), its T-states counting on from the machine
// it replaced.
TEST_P(SzxRoundTripTest, ALoadedMachineIsTheMachineSaved) {
    const auto [model, exact] = GetParam();
    RunBusyProgram(model, exact);
    auto saved = std::make_unique<Machine>();
    Capture(*saved);
    if (FactsOf(model)->ay) {
        ASSERT_NE(ay.registers[13], 0) << "the AY must be playing";
    }
    const std::vector<uint8_t> file = Saved();

    auto expected = std::make_unique<Machine>();
    Restore(*saved);
    hardware.asReset = false;
    MarkAllDirty();
    RefreshScreen();
    ReleaseAllKeys();
    Capture(*expected);

    // The busy program again on another model with an AY, at another point.
    RunBusyProgram(model == Model::Spectrum128 ? Model::Plus3 : Model::Spectrum128, exact);
    for (int i = 0; i < 1000; ++i)
        Step();
    const int64_t savedTime = saved->frameClock.tstateFrameBase + saved->frameClock.tstateCounter;
    const int64_t time = MachineTstates();
    ASSERT_NE(time, savedTime);
    ASSERT_TRUE(LoadSZXFromBytes(file, "saved.szx"));
    EXPECT_EQ(MachineTstates(), time);
    expected->frameClock.tstateFrameBase += time - savedTime;
    if (expected->beeper.changeTstate != std::numeric_limits<int64_t>::min())
        expected->beeper.changeTstate += time - savedTime;
    EXPECT_TRUE(TestPlatform().messages.empty());
    auto loaded = std::make_unique<Machine>();
    Capture(*loaded);
    ExpectSameMachine(*expected, *loaded);
    EXPECT_EQ(TestPlatform().caption, "Mirelt - saved.szx");
}

INSTANTIATE_TEST_SUITE_P(
    EveryModel, SzxRoundTripTest,
    ::testing::Values(RoundTrip{Model::Spectrum48K, false}, RoundTrip{Model::Spectrum48K, true},
                      RoundTrip{Model::Spectrum128, false}, RoundTrip{Model::Spectrum128, true},
                      RoundTrip{Model::Plus2, false}, RoundTrip{Model::Plus2, true},
                      RoundTrip{Model::Plus2A, false}, RoundTrip{Model::Plus2A, true},
                      RoundTrip{Model::Plus3, false}, RoundTrip{Model::Plus3, true}),
    [](const auto& info) { return RoundTripName(info.param); });

// Machines at the edges of their frames keep counters and clocks the checks of Mirelt's own
// block must take: each model just built (never run), and just after a frame whose interrupt
// was taken; and a value never filled.
TEST_F(SzxMachineTest, MachinesAtTheEdgesOfAFrameSaveAndLoad) {
    for (bool exact : {false, true})
        for (Model model : models) {
            SCOPED_TRACE(RoundTripName({model, exact}));
            hardware.exact = exact;
            BuildMachine(model);
            EXPECT_TRUE(LoadSZXFromBytes(Saved(), "fresh.szx"));
            Poke(0x8000, {0xFB, 0x18, 0xFE}); // ei; jr -2
            cpu.pc = 0x8000;
            cpu.im = 1;
            RunFrame();
            RunFrame();
            EXPECT_TRUE(LoadSZXFromBytes(Saved(), "ended.szx"));
        }
    Restore(*std::make_unique<Machine>());
    EXPECT_TRUE(LoadSZXFromBytes(Saved(), "empty.szx"));
    for (const auto& m : TestPlatform().messages)
        ADD_FAILURE() << m.text;
}

// The data of the file's MRLT block (the last one Mirelt writes).
std::span<uint8_t> OwnStateOf(std::vector<uint8_t>& file) {
    size_t at = 8;
    for (;;) {
        const size_t size = size_t(file[at + 4]) | size_t(file[at + 5]) << 8 |
                            size_t(file[at + 6]) << 16 | size_t(file[at + 7]) << 24;
        if (std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 4) ==
            "MRLT")
            return std::span(file).subspan(at + 8, size);
        at += 8 + size;
    }
}

// Whatever is wrong, and wherever in the file: refused with one message naming the block and
// the fault, and the running 48K is exactly as it was (no model switched, no page copied).
TEST_F(SzxMachineTest, DamagedFilesLeaveTheMachineAsItWas) {
    std::vector<DamagedSzxFile> files = DamagedSzxFiles();
    RunBusyProgram(Model::Spectrum128, true);
    const std::vector<uint8_t> saved = Saved();
    const auto damagedOwnState = [&](const std::string& what, auto damage, std::string reason) {
        std::vector<uint8_t> file = saved;
        damage(file, OwnStateOf(file));
        files.push_back({what, file, "its MRLT block (Mirelt's own state) " + reason});
    };
    damagedOwnState(
        "Mirelt's block cut short",
        [](std::vector<uint8_t>& file, std::span<uint8_t> own) {
            const size_t size = own.size() - 1;
            for (int i = 0; i < 4; ++i)
                own.data()[i - 4] = uint8_t(size >> 8 * i);
            file.pop_back();
        },
        "ends before its last field");
    // After the version, rLow, index, q, flagsWritten and the frame count: the banks mapped.
    damagedOwnState(
        "a ROM bank mapped at 0x4000",
        [](std::vector<uint8_t>&, std::span<uint8_t> own) { own[14] = 8; },
        "gives a RAM bank as 8, which the machine cannot run with");
    damagedOwnState(
        "a flag that is no flag",
        [](std::vector<uint8_t>&, std::span<uint8_t> own) { own[22] = 2; },
        "holds a flag of 2, not 0 or 1");
    damagedOwnState(
        "its picture's data damaged",
        [](std::vector<uint8_t>&, std::span<uint8_t> own) { own[own.size() - 2] ^= 0xFF; },
        "holds damaged compressed data");

    RunBusyProgram(Model::Spectrum48K, false);
    currentPlatform->SetCaption("Mirelt - running.z80");
    auto before = std::make_unique<Machine>(), after = std::make_unique<Machine>();
    Capture(*before);
    for (const DamagedSzxFile& file : files) {
        TestPlatform().messages.clear();
        EXPECT_FALSE(LoadSZXFromBytes(file.bytes, "damaged.szx")) << file.what;
        ASSERT_EQ(TestPlatform().messages.size(), 1u) << file.what;
        EXPECT_EQ(TestPlatform().messages[0].text, "The snapshot file 'damaged.szx' could not be "
                                                   "loaded: " +
                                                       file.reason +
                                                       ". The machine was left as it was.")
            << file.what;
        EXPECT_EQ(TestPlatform().messages[0].icon, MessageIcon::Exclamation);
        Capture(*after);
        EXPECT_TRUE(*after == *before) << file.what;
        EXPECT_EQ(TestPlatform().caption, "Mirelt - running.z80");
    }
    TestPlatform().messages.clear();
    EXPECT_FALSE(LoadSZX(folder.File("missing.szx")));
    EXPECT_EQ(TestPlatform().messages.size(), 1u);
    Capture(*after);
    EXPECT_TRUE(*after == *before);
}

// A 48K file as another writer leaves it: no block of Mirelt's own.
SzxFileBuilder Foreign48K(uint16_t pc, uint8_t flags) {
    Bytes processor = SoundProcessorBlock();    // PC 0x8000, IM 1, 1000 T-states in, MEMPTR 0x8000
    processor[2] = 0x22, processor[3] = 0x11;   // BC
    processor[8] = 0x99, processor[9] = 0x88;   // AF'
    processor[16] = 0x34, processor[17] = 0x12; // IX
    processor[22] = uint8_t(pc), processor[23] = uint8_t(pc >> 8);
    processor[25] = 0x85; // R with bit 7
    processor[28] = 2;
    processor[34] = flags;
    processor[35] = 0x21, processor[36] = 0x43;
    SzxFileBuilder file(1);
    file.Add("Z80R", processor).Add("SPCR", {3, 0, 0, 0x10, 0, 0, 0, 0});
    for (uint8_t page : {5, 2, 0})
        file.Add("RAMP", PackedRamp(page, PagePattern(page)));
    return file;
}

// The processor as the Z80R block gives it; a halted PC after its HALT or on it, both kept on it.
TEST_F(SzxMachineTest, OtherWritersFilesLoadByTheFormatsBlocks) {
    struct Case {
        std::string what;
        uint16_t pc;
        uint8_t flags;
        uint8_t at8000, at8001;
        uint16_t loadedPC;
        bool halted;
    };
    const Case cases[] = {
        {"PC after the HALT", 0x8001, 0x02, haltOpcode, 0x00, 0x8000, true},
        {"PC on the HALT", 0x8000, 0x02, haltOpcode, 0x00, 0x8000, true},
        {"two HALTs: the one before PC", 0x8001, 0x02, haltOpcode, haltOpcode, 0x8000, true},
        {"halted, but no HALT there", 0x8001, 0x02, 0x00, 0x00, 0x8001, false},
        {"EI last and F written", 0x8001, 0x05, 0x00, 0x00, 0x8001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunBusyProgram(Model::Spectrum128, false);
        SzxFileBuilder file = Foreign48K(c.pc, c.flags);
        Bytes page2 = PagePattern(2);
        page2[0] = c.at8000;
        page2[1] = c.at8001;
        file.Find("RAMP", 1).data = PackedRamp(2, page2);
        ASSERT_TRUE(LoadSZXFromBytes(file.Build(), "other.szx"));
        EXPECT_EQ(hardware.model, Model::Spectrum48K);
        EXPECT_EQ(cpu.pc, c.loadedPC);
        EXPECT_EQ(cpu.halted, c.halted);
        EXPECT_EQ(cpu.afterEI, bool(c.flags & 0x01));
        EXPECT_EQ(cpu.qIsF, bool(c.flags & 0x04));
        EXPECT_EQ(GetAF(), 0x1234);
        EXPECT_EQ(GetBC(), 0x1122);
        EXPECT_EQ(cpu.hl, 0x5678);
        EXPECT_EQ(cpu.altAF, 0x8899);
        EXPECT_EQ(cpu.ix, 0x1234);
        EXPECT_EQ(cpu.sp, 0x7FF0);
        EXPECT_EQ(cpu.i, 0x3F);
        EXPECT_EQ(GetR(), 0x85);
        EXPECT_EQ(cpu.im, 2);
        EXPECT_TRUE(cpu.iff1 && cpu.iff2);
        EXPECT_EQ(cpu.wz, 0x4321);
        EXPECT_EQ(FrameTstate(), 1000);
        EXPECT_EQ(ula.border, 3);
        EXPECT_EQ(beeper.level, 31); // EAR set in the last OUT to 0xFE
        // Pages 5, 2 and 0 at 0x4000, 0x8000 and 0xC000.
        for (const auto& [address, page] : {std::pair{0x4000, 5}, {0x8000, 2}, {0xC000, 0}})
            EXPECT_EQ(ReadByte(uint32_t(address + 0x100)), PagePattern(page)[0x100]) << page;
    }
}

// A 16K runs as a 48K whose upper 32K is clear; a 128's locked paging and its AY come back;
// a block of Mirelt's own of a later version is passed over.
TEST_F(SzxMachineTest, ModelsPagingAndTheAY) {
    RunBusyProgram(Model::Spectrum128, false);
    SzxFileBuilder small(0);
    small.Add("Z80R", SoundProcessorBlock()).Add("SPCR", Bytes(8, 0));
    small.Add("RAMP", PackedRamp(5, PagePattern(5)));
    ASSERT_TRUE(LoadSZXFromBytes(small.Build(), "small.szx"));
    EXPECT_EQ(hardware.model, Model::Spectrum48K);
    EXPECT_EQ(ReadByte(0x4100), PagePattern(5)[0x100]);
    for (uint32_t address : {0x8000u, 0xBFFFu, 0xC000u, 0xFFFFu})
        EXPECT_EQ(ReadByte(address), 0) << address;

    SzxFileBuilder locked = Sound128KFile();
    locked.Find("SPCR").data[1] = 0x3F; // bank 7, screen 7, ROM 1, locked
    locked.Find("AY").data[1] = 16;     // as some writers leave it
    locked.Add("MRLT", {2, 1, 2, 3});
    ASSERT_TRUE(LoadSZXFromBytes(locked.Build(), "locked.szx"));
    EXPECT_EQ(hardware.model, Model::Spectrum128);
    EXPECT_EQ(paging.slotBank[0], firstROMBank + 1);
    EXPECT_EQ(paging.slotBank[3], 7);
    EXPECT_EQ(paging.screenBank, 7);
    EXPECT_FALSE(paging.enabled);
    EXPECT_EQ(ReadByte(0xC100), PagePattern(7)[0x100]);
    EXPECT_EQ(ay.registers[7], 0x38);
    EXPECT_EQ(ay.selected, 0);
    EXPECT_TRUE(TestPlatform().messages.empty());

    // The +2A's all-RAM map, which only the exact machine has.
    hardware.exact = true;
    SzxFileBuilder allRAM = Sound128KFile();
    allRAM.header[6] = 4;
    allRAM.Find("SPCR").data[2] = 0x01;
    ASSERT_TRUE(LoadSZXFromBytes(allRAM.Build(), "allram.szx"));
    EXPECT_EQ(hardware.model, Model::Plus2A);
    EXPECT_EQ(paging.last1FFD, 0x01);
    EXPECT_EQ(ReadByte(0x0100), PagePattern(0)[0x100]);
}

// What Mirelt writes, read back by the format's reader field by field: a halted +3 in the
// exact mode with a joystick chosen, and a 48K's pages named by their 128K numbers.
TEST_F(SzxMachineTest, SavedFileHoldsTheFormatsFields) {
    RunBusyProgram(Model::Plus3, true);
    SelectJoystick(joystickKempston);
    WriteByte(cpu.pc, haltOpcode);
    cpu.halted = true;
    cpu.wz = 0x5A5A;
    cpu.qIsF = true;
    auto s = std::make_unique<SzxSnapshot>();
    std::string reason;
    ASSERT_TRUE(ParseSzx(Saved(), *s, reason)) << reason;
    EXPECT_EQ(s->machine, SzxMachine::Plus3);
    EXPECT_EQ(s->creator->name, "Mirelt");
    EXPECT_EQ(s->cpu.pc, uint16_t(cpu.pc + 1));
    EXPECT_TRUE(s->cpu.halted);
    EXPECT_TRUE(s->cpu.flagsWritten);
    EXPECT_EQ(s->cpu.memptr, 0x5A5A);
    EXPECT_EQ(s->cpu.hl, cpu.hl);
    EXPECT_EQ(int32_t(s->cpu.frameTStates), FrameTstate());
    EXPECT_EQ(s->cpu.intHoldTStates, 0);
    EXPECT_EQ(s->ula.port7FFD, 0x1B);
    EXPECT_EQ(s->ula.border, uint8_t(ula.border));
    EXPECT_EQ(s->ula.portFE, uint8_t(ula.output));
    ASSERT_TRUE(s->ay);
    EXPECT_EQ(s->ay->registers[13], 0x0E);
    EXPECT_EQ(s->ay->selected, uint8_t(ay.selected));
    for (int page = 0; page < 8; ++page)
        EXPECT_TRUE(std::equal(s->pages[size_t(page)]->begin(), s->pages[size_t(page)]->end(),
                               memory.banks[page]))
            << page;
    EXPECT_EQ(s->keyboard->keyboardJoystick, szxJoystickKempston);
    EXPECT_TRUE(s->joystick->kempstonPresent);
    EXPECT_TRUE(s->ownState);

    RunBusyProgram(Model::Spectrum48K, false);
    ASSERT_TRUE(ParseSzx(Saved(), *s, reason)) << reason;
    EXPECT_EQ(s->machine, SzxMachine::Spectrum48K);
    EXPECT_FALSE(s->ay);
    EXPECT_EQ(s->ula.port7FFD, 0);
    for (const auto& [page, bank] : {std::pair{5, 5}, {2, 1}, {0, 2}})
        EXPECT_TRUE(std::equal(s->pages[size_t(page)]->begin(), s->pages[size_t(page)]->end(),
                               memory.banks[bank]))
            << page;
    // Within the frame's interrupt, how long it still holds.
    RunFrame();
    ASSERT_LT(FrameTstate(), InterruptLength());
    ASSERT_TRUE(ParseSzx(Saved(), *s, reason)) << reason;
    EXPECT_EQ(s->cpu.intHoldTStates, InterruptLength() - FrameTstate());
}

} // namespace
