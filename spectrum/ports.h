#pragma once
// IN and OUT as the Spectrum decodes them: the ULA's port (keyboard half-rows and joysticks,
// the EAR bit from the tape, border and beeper), the Kempston joystick, 128K paging, the AY,
// and the floating bus where no device answers.
#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
