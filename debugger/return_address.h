#pragma once
// Words on the stack that point into code: a return address follows the CALL or RST that
// pushed it.
#include "debugger/machine_view.h"

#include <cstdint>
#include <optional>

// The address of the CALL (plain or conditional) or RST that would return to word, when one
// stands right before it.
std::optional<uint16_t> CallBefore(uint16_t word, const MachineView& machine);
