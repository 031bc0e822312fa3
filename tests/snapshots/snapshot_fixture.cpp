/*
 * Provides the machine that the snapshot tests share and the means to fill, record and compare it.
 * SetUp writes one-value ROM images to a temporary folder, points the platform at it and resets
 * the global machine, which outlives each test. ScrambleMachine then gives it repeatable random
 * state, Capture copies the globals into a MachineState, and the Expect functions compare two such
 * copies.
 */
#include "snapshot_fixture.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
// The position in this list decides an image's fill byte, so inserting a name shifts the values of
// all that follow.
const char* const romNames[] = {"spectrum.rom", "zx128_0.rom",  "zx128_1.rom",  "plus2_0.rom",
                                "plus2_1.rom",  "plus2a_0.rom", "plus2a_1.rom", "plus2a_2.rom",
                                "plus2a_3.rom", "plus3_0.rom",  "plus3_1.rom",  "plus3_2.rom",
                                "plus3_3.rom"};
} // namespace

uint8_t DummyRomByte(const std::string& name) {
    // The values run from 0xC0 to 0xCC, so the 0 for an unknown name cannot be taken for an image.
    for (size_t i = 0; i < std::size(romNames); ++i)
        if (name == romNames[i]) return uint8_t(0xC0 + i);
    return 0;
}

// Several members bear the names of the globals they copy, so the :: is needed to reach the global
// and not the member.
MachineState MachineState::Capture() {
    MachineState s;
    s.registers = {cpu.a,     GetFlagsByte(), cpu.b,     cpu.c,    cpu.de,   cpu.hl,    cpu.sp,
                   cpu.pc,    cpu.ix,         cpu.iy,    cpu.i,    cpu.rLow, cpu.rHigh, cpu.altAF,
                   cpu.altBC, cpu.altDE,      cpu.altHL, cpu.iff1, cpu.iff2, cpu.im,    GetR()};
    s.memory.assign(&::memory.banks[0][0], &::memory.banks[0][0] + sizeof ::memory.banks);
    // ExpectRestoredState relies on these positions: index 7 is last7FFD.
    s.paging = {::paging.slotBank[0], ::paging.slotBank[1], ::paging.slotBank[2],
                ::paging.slotBank[3], ::paging.slotBank[4], int32_t(hardware.model),
                ::paging.enabled,     ::paging.last7FFD,    ::paging.screenBank};
    for (int r = 0; r < 16; ++r)
        s.ay[r] = ::ay.registers[r];
    s.ay[16] = ::ay.selected;
    s.border = TestPlatform().backgroundColour;
    s.keys = keyboard.rows;
    s.caption = TestPlatform().caption;
    return s;
}

void ExpectSameBank(const MachineState& expected, const MachineState& actual, int bank) {
    size_t start = size_t(bank) * 16384;
    for (size_t i = start; i < start + 16384; ++i) {
        if (expected.memory[i] != actual.memory[i]) {
            // Stops at the first difference, as a wrong bank could otherwise report up to 16384
            // failures.
            ADD_FAILURE() << "bank " << bank << " differs first at offset " << i - start;
            return;
        }
    }
}

void ExpectSameState(const MachineState& expected, const MachineState& actual, bool compareAY) {
    EXPECT_EQ(expected.registers, actual.registers);
    for (int bank = 0; bank < 8; ++bank)
        ExpectSameBank(expected, actual, bank);
    EXPECT_EQ(expected.paging, actual.paging);
    EXPECT_EQ(expected.border, actual.border);
    if (compareAY) {
        EXPECT_EQ(expected.ay, actual.ay);
    }
}

void ExpectRestoredState(const MachineState& saved, const MachineState& loaded, bool from48K,
                         bool compareAY) {
    if (!from48K) {
        ExpectSameState(saved, loaded, compareAY);
        return;
    }
    EXPECT_EQ(saved.registers, loaded.registers);
    for (int bank : {5, 1, 2})
        ExpectSameBank(saved, loaded, bank);
    // Works on a copy in which the last port value is taken from the saved state, so the
    // comparison passes over that entry and still checks the slots, the model and the screen bank.
    std::array<int32_t, 9> paging = loaded.paging;
    paging[7] = saved.paging[7]; // no paging register to restore
    EXPECT_EQ(saved.paging, paging);
    EXPECT_EQ(saved.border, loaded.border);
}

void SnapshotTest::SetUp() {
    // mkdtemp writes the chosen name over the X characters, so this has to be an array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mirelt-snapshots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    for (const char* name : romNames)
        WriteFile(Path(name), std::vector<uint8_t>(16384, DummyRomByte(name)));
    TestPlatform().programFolder = folder;
    BuildColourTables();
    AYInit(1773000, 22050);
    // Clears the ROM banks as well, so it must come before the model is selected; the images and
    // the program folder must be in place by then too.
    std::memset(memory.banks, 0, sizeof memory.banks);
    SelectModel(Model(0));
    ReleaseAllKeys();
    ay.selected = 0;
    Messages().clear();
}

void SnapshotTest::TearDown() {
    std::filesystem::remove_all(folder);
}

std::vector<uint8_t> SnapshotTest::ReadFile(const std::string& path) {
    // A file that cannot be opened yields an empty vector, so a missing file shows up as a wrong
    // size or content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SnapshotTest::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The same seed on the same model gives the same state. Select the model first, since on the 48K
// the function returns before paging and the AY.
void SnapshotTest::ScrambleMachine(uint32_t seed) {
    std::mt19937 random(seed);
    auto byte = [&] { return uint8_t(random()); };
    auto word = [&] { return uint16_t(random()); };
    cpu.a = byte();
    SetFlagsByte(byte());
    cpu.b = byte();
    cpu.c = byte();
    cpu.de = word();
    cpu.hl = word();
    cpu.sp = uint16_t(0x8000 + random() % 0x7000); // in RAM, so the 48K layout can push PC
    // Zero is left out, because a PC of 0 in a Z80 header marks a later version of the format.
    cpu.pc = uint16_t(1 + random() % 0xFFFF);
    cpu.ix = word();
    cpu.iy = word();
    cpu.i = byte();
    // Both halves get one byte, so bits 0 to 6 and bit 7 of R can be put back from the single byte
    // a file stores.
    cpu.rLow = cpu.rHigh = byte();
    cpu.altAF = word();
    cpu.altBC = word();
    cpu.altDE = word();
    cpu.altHL = word();
    cpu.iff1 = cpu.iff2 = random() & 1;
    cpu.im = uint8_t(random() % 3);
    for (int bank = 0; bank < 8; ++bank)
        for (uint8_t& b : memory.banks[bank])
            b = random() % 4 ? byte() : 0xED; // runs and marks
    // A run count in Z80 compression fits one byte, so 300 equal bytes have to be split, for
    // instance into 255 and 45.
    std::memset(memory.banks[1] + 100, 0xED, 300);
    std::memset(memory.banks[2] + 1000, 0x00, 2000);
    PortOut(0x00FE, uint8_t(random() % 8));
    if (hardware.model == Model(0)) return;
    // The remainder stays below 0x20, so the lock bit is clear and later writes to the port still
    // count.
    PortOut(0x7FFD, uint8_t(random() % 0x20));
    for (int r = 0; r < 16; ++r) {
        PortOut(0xFFFD, uint8_t(r));
        // The envelope shape in register 13 has four bits, so its value stays below 16.
        PortOut(0xBFFD, uint8_t(r == 13 ? random() % 16 : byte()));
    }
    // The loop leaves register 15 selected; this picks a random one, so that the selection is
    // tested as well.
    PortOut(0xFFFD, uint8_t(random() % 16));
}
