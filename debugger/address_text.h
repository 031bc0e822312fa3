#pragma once
// An address typed into the debugger: any expression, evaluated at once against the machine
// as it is ("0x8000", "main", "HL", "W(SP)", "IX+5"), its value taken to 16 bits.
#include "debugger/machine_view.h"

#include <cstdint>
#include <string>
#include <string_view>

class LabelTable;

bool EvaluateAddress(std::string_view text, const MachineView& machine, const LabelTable* labels,
                     uint16_t& address, std::string& error);
