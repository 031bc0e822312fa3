#include "machine/ports.h"

#include "machine/display.h"
#include "machine/models.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "processor/frame.h"
#include "processor/memory.h"
#include "sound/ay.h"
#include "tape/tape_deck.h"

std::array<uint8_t, 8> keyRows{255, 255, 255, 255, 255, 255, 255, 255};
int32_t beeperLevel = 0;
int32_t aySelected = 0;

// aySelected is masked on use too: snapshot loaders set it from file data.
uint8_t PortIn(uint16_t port) {
    if (port & 1) return port == 0xFFFD ? uint8_t(ayRegisters[aySelected & 0x0F]) : 0;
    // Every low address line among A8..A15 selects its keyboard half-row.
    uint8_t result = 255;
    for (int line = 0; line < 8; ++line)
        if (!(port & (0x100 << line))) result &= keyRows[line];
    // Bit 6 is the EAR input while the tape plays: its level at the machine clock's reading,
    // which is the instruction's first T-state in the simplified timing and the port cycle's
    // own T-state in exact timing (processor/execute.h). The reads are counted for the motor.
    ++tapeEarReads;
    if (tapePlaying && !TapeEarLevel()) result &= 0xBF;
    return result;
}

void PortOut(uint16_t port, uint8_t value) {
    if (!(port & 1)) {
        if (exactHardware) DrawBeforeBorderWrite(FrameTstate(), value & 7);
        SetBorderColour(value & 7);
        beeperLevel = (value & 0x10) ? 31 : 0;
        return;
    }
    if (!pagingEnabled) return;
    switch (port) {
    case 0x7FFD:
        slotBank[3] = value & 7;
        // The ULA reads the other screen from this T-state on.
        if (exactHardware && bool(value & 0x08) != (screenBank == 7)) DrawFrameUpTo(FrameTstate());
        if ((value & 0x08) && screenBank == 5) {
            screenBank = 7;
            MarkAllDirty();
        } else if (!(value & 0x08) && screenBank == 7) {
            screenBank = 5;
            MarkAllDirty();
        }
        slotBank[0] = slotBank[4] = (value & 0x10) ? 9 : 8;
        if (value & 0x20) pagingEnabled = false;
        last7FFD = value;
        break;
    case 0xFFFD: aySelected = value & 0x0F; break;
    case 0xBFFD:
    case 0xBEFD: AYWriteRegister(aySelected & 0x0F, value); break;
    default: break;
    }
}
