#pragma once
// IN and OUT: keyboard half-rows, border and beeper, 128K paging, the AY ports.
#include "machine/keyboard.h"
#include "machine/ula_frame.h"
#include "sound/ay.h"
#include "sound/beeper.h"

#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
