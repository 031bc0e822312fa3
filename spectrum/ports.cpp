#include "spectrum/ports.h"

#include "machine/display.h"
#include "machine/floating_bus.h"
#include "machine/hardware.h"
#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/paging.h"
#include "machine/ula_frame.h"
#include "processor/clock.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "tape/tape_deck.h"

namespace {
// The speaker hears EAR (bit 4) and, much more quietly, MIC (bit 3) through the one ULA pin:
// about 0.39, 0.73, 3.66 and 3.79 V, scaled to the beeper's 0..31.
constexpr int32_t earMicLevels[4] = {0, 3, 28, 31};

// The keyboard half-rows on bits 0..4; every low address line among A8..A15 selects its row.
uint8_t KeyboardBits(uint16_t port) {
    uint8_t result = 255;
    for (int line = 0; line < 8; ++line)
        if (!(port & (0x100 << line))) result &= keyboard.rows[line] & joystick.rows[line];
    return result;
}

// Exact-hardware mode: the EAR pin reads the tape while it plays; otherwise, as on the later
// 48K boards, the level the port's own EAR output puts on it.
uint8_t ExactUlaPortIn(uint16_t port) {
    uint8_t result = KeyboardBits(port);
    CountTapeRead();
    const bool ear = tape.playing ? TapeEarLevel() : bool(ula.output & 0x10);
    return ear ? result : uint8_t(result & 0xBF);
}

// The 128K models' AY ports, decoded by A15, A14 and A1 alone.
bool AYRegisterPort(uint16_t port) {
    return (port & 0xC002) == 0xC000;
}
bool AYDataPort(uint16_t port) {
    return (port & 0xC002) == 0x8000;
}

uint8_t ExactPortIn(uint16_t port) {
    if (!(port & 1)) return ExactUlaPortIn(port);
    // The Kempston interface decodes A5 low alone.
    if (joystick.type == joystickKempston && !(port & 0x20)) return KempstonByte();
    if (hardware.pagingKind != PagingKind::None && AYRegisterPort(port))
        return uint8_t(ay.registers[ay.selected & 0x0F]);
    if (!Plus3Model()) return FloatingBusByte(FrameTstate());
    // The gate array lets its bus through on the ports 0000 xxxx xxxx xx01 while paging is
    // unlocked; elsewhere nothing drives the bus.
    if ((port & 0xF003) == 0x0001 && paging.enabled) return Plus3FloatingBusByte(FrameTstate());
    return 0xFF;
}

// Exact-hardware mode: the border from this T-state on; the beeper level from EAR and MIC,
// with the T-state of its change kept for the sampling.
void ExactUlaPortOut(uint8_t value) {
    DrawBeforeBorderWrite(FrameTstate(), value & 7);
    SetBorderColour(value & 7);
    ula.output = value;
    const int32_t level = BeeperLevelOf(value);
    if (level != beeper.level) {
        beeper.levelBefore = beeper.level;
        beeper.changeTstate = MachineTstates();
        beeper.level = level;
    }
}

// The paging ports as the machines decode them: the 128 and +2 take 0x7FFD on A15 = 0 and
// A1 = 0; the +2A/+3 take 0x7FFD on A15 = 0, A14 = 1, A1 = 0 and 0x1FFD on A15..A12 = 0001,
// A1 = 0. The lock holds paging only; the AY stays reachable.
void ExactPortOut(uint16_t port, uint8_t value) {
    if (!(port & 1)) ExactUlaPortOut(value);
    if (hardware.pagingKind == PagingKind::None) return;
    if (paging.enabled) {
        if (Plus3Model()) {
            if ((port & 0xC002) == 0x4000) WritePagingPort(value);
            if ((port & 0xF002) == 0x1000) WritePlus3PagingPort(value);
        } else if ((port & 0x8002) == 0) {
            WritePagingPort(value);
        }
    }
    if (AYRegisterPort(port)) ay.selected = value & 0x0F;
    if (AYDataPort(port)) AYWriteRegister(ay.selected & 0x0F, value);
}
} // namespace

// ay.selected is masked on use too: snapshot loaders set it from file data.
uint8_t (*portReadWatch)(uint8_t value) = nullptr;

uint8_t PortIn(uint16_t port) {
    if (hardware.exact) return ExactPortIn(port);
    if (port & 1) {
        if (joystick.type == joystickKempston && (port & 0xFF) == 0x1F) return KempstonByte();
        return port == 0xFFFD ? uint8_t(ay.registers[ay.selected & 0x0F]) : 0;
    }
    uint8_t result = KeyboardBits(port);
    // Bit 6 is the EAR input while the tape plays: its level at the machine clock's reading,
    // which is the instruction's first T-state in the simplified timing and the port cycle's
    // own T-state in exact timing (processor/execute.h). The reads are counted for the motor.
    CountTapeRead();
    if (tape.playing && !TapeEarLevel()) result &= 0xBF;
    return result;
}

int32_t BeeperLevelOf(uint8_t output) {
    if (hardware.exact) return earMicLevels[(output >> 3) & 3];
    return (output & 0x10) ? 31 : 0;
}

void PortOut(uint16_t port, uint8_t value) {
    if (hardware.exact) {
        ExactPortOut(port, value);
        return;
    }
    if (!(port & 1)) {
        SetBorderColour(value & 7);
        ula.output = value;
        beeper.level = BeeperLevelOf(value);
        return;
    }
    if (!paging.enabled) return;
    switch (port) {
    case 0x7FFD: WritePagingPort(value); break;
    case 0xFFFD: ay.selected = value & 0x0F; break;
    case 0xBFFD:
    case 0xBEFD: AYWriteRegister(ay.selected & 0x0F, value); break;
    default: break;
    }
}
