#pragma once
// IN and OUT as the Spectrum decodes them: the ULA's port (keyboard half-rows and joysticks,
// the EAR bit from the tape, border and beeper), the Kempston joystick, 128K paging, the AY,
// and the floating bus where no device answers.
#include <cstdint>

uint8_t PortIn(uint16_t port);
// Set while an input recording records or plays: sees the value of every port read the
// processor makes and gives back the one the program gets.
extern uint8_t (*portReadWatch)(uint8_t value);
// The processor's port reads: PortIn as the watch sees it.
inline uint8_t WatchedPortIn(uint16_t port) {
    const uint8_t value = PortIn(port);
    if (portReadWatch) [[unlikely]]
        return portReadWatch(value);
    return value;
}
void PortOut(uint16_t port, uint8_t value);
// The beeper's level that a byte written to the ULA's port gives in the timing mode running:
// EAR alone in the simplified machine, EAR and MIC mixed in the exact one.
int32_t BeeperLevelOf(uint8_t output);
