// What the debugger shows of the machine and changes in it: every register as it is set,
// memory through the slots and bank by bank on the 128, and the beam's place in the frame.
#include "debugger_fixture.h"

#include "machine/ula_frame.h"
#include "spectrum/ports.h"

namespace {

using R = RegisterId;

class DebuggerViewTest : public DebuggerTest {};

TEST_F(DebuggerViewTest, RegistersReadBackAsSet) {
    const struct {
        RegisterId id;
        uint16_t value, reads; // as set, as read back
    } cases[] = {
        {R::AF, 0x1297, 0x1297},
        {R::BC, 0x3456, 0x3456},
        {R::DE, 0x789A, 0x789A},
        {R::HL, 0xBCDE, 0xBCDE},
        {R::AF2, 0x1111, 0x1111},
        {R::BC2, 0x2222, 0x2222},
        {R::DE2, 0x3333, 0x3333},
        {R::HL2, 0x4444, 0x4444},
        {R::IX, 0x5555, 0x5555},
        {R::IY, 0x6666, 0x6666},
        {R::SP, 0xFF00, 0xFF00},
        {R::PC, 0x8000, 0x8000},
        {R::I, 0x013F, 0x3F},
        {R::R, 0xC5, 0xC5},
        {R::IM, 2, 2},
        {R::IM, 7, 2},
        {R::IFF1, 1, 1},
        {R::IFF2, 1, 1},
        {R::MEMPTR, 0xABCD, 0xABCD},
        {R::Q, 0x28, 0x28},
    };
    // The settings pile up, so the checks after the loop also show that no later register
    // disturbed an earlier one.
    for (const auto& c : cases) {
        machineDebugger.SetRegister(c.id, c.value);
        EXPECT_EQ(machineDebugger.Register(c.id), c.reads) << RegisterName(c.id);
    }
    // Each into its own place.
    EXPECT_EQ(cpu.a, 0x12);
    // F is 0x97, binary 10010111: S, H, PV, N and C set, Z clear.
    EXPECT_TRUE(cpu.flagS && cpu.flagH && cpu.flagPV && cpu.flagN && cpu.flagC && !cpu.flagZ);
    EXPECT_EQ(cpu.altHL, 0x4444);
    EXPECT_EQ(cpu.wz, 0xABCD);
    EXPECT_EQ(GetR(), 0xC5);

    // PC moved off a HALT leaves it.
    cpu.halted = true;
    // Were the flag left set, the processor would go on idling instead of running from 0x9000.
    machineDebugger.SetRegister(R::PC, 0x9000);
    EXPECT_FALSE(cpu.halted);
}

TEST_F(DebuggerViewTest, MemoryBankByBankOnThe128) {
    // Blank 16K images are enough, as no ROM code runs here.
    for (const char* name : {"zx128_0.rom", "zx128_1.rom"})
        folder.Write(name, std::vector<uint8_t>(16384, 0));
    BuildMachine(Model::Spectrum128);
    const std::vector<int> banks = machineDebugger.Banks();
    EXPECT_EQ(banks.size(), 10u) << "eight RAM banks and two ROMs";
    PortOut(0x7FFD, 0x03); // RAM 3 at 0xC000
    EXPECT_EQ(machineDebugger.BankAt(0xC000), 3);
    // The same offset in two banks gets different values, so a mix-up of banks shows. 0xC010 is
    // offset 0x0010 of bank 3, paged in above.
    machineDebugger.PokeBank(6, 0x0010, 0xA6);
    machineDebugger.Poke(0xC010, 0xA3);
    EXPECT_EQ(machineDebugger.PeekBank(6, 0x0010), 0xA6) << "a bank not paged in";
    EXPECT_EQ(machineDebugger.PeekBank(3, 0x0010), 0xA3);
    EXPECT_EQ(machineDebugger.Peek(0xC010), 0xA3);
    const MachineInfo info = machineDebugger.Info();
    EXPECT_TRUE(info.hasPort7FFD && info.hasAY && !info.hasPort1FFD);
    EXPECT_EQ(info.port7FFD, 0x03);
}

TEST_F(DebuggerViewTest, TheBeamInTheFrame) {
    // A picture line lasts 128 T-states, two pixels each, and there are 192 of them; the cases sit
    // on either side of those edges.
    const int32_t firstPixel = ula.timing.firstPixelTstate;
    const struct {
        int32_t tstate;
        BeamArea area;
    } cases[] = {
        {0, BeamArea::Blanking},
        {firstPixel - 1, BeamArea::Border},
        {firstPixel, BeamArea::Picture},
        {firstPixel + 127, BeamArea::Picture},
        {firstPixel + 128, BeamArea::Border},
        {firstPixel + 191 * ula.timing.lineTstates, BeamArea::Picture},
        {firstPixel + 192 * ula.timing.lineTstates, BeamArea::Border},
        {firstPixel + 300 * ula.timing.lineTstates, BeamArea::Blanking},
    };
    for (const auto& c : cases) {
        // The counter runs from minus a frame's length up to 0, so T-state 0 of a 69888 T-state
        // frame is -69888.
        frameClock.tstateCounter = c.tstate - frameClock.tstatesPerFrame;
        const MachineInfo info = machineDebugger.Info();
        EXPECT_EQ(info.beamArea, c.area) << c.tstate;
        EXPECT_EQ(info.beamLine * ula.timing.lineTstates + info.beamLineTstate, c.tstate);
    }
}

} // namespace
