#pragma once
// The disassembly as the debugger lists it: instruction after instruction from an address,
// and, since instructions differ in length, a good guess at where the one before an address
// starts, for scrolling back and for showing a few lines before PC.
#include "debugger/machine_view.h"
#include "disassembler/disassembler.h"

#include <cstdint>
#include <vector>

class LabelTable;

struct CodeLine {
    uint16_t address = 0;
    Disassembly instruction;
};

std::vector<CodeLine> CodeLinesFrom(uint16_t address, size_t count, const MachineView& machine,
                                    const LabelTable* labels);

// The start of the instruction that ends right at address: of the starts up to 16 bytes back,
// the farthest from which instruction after instruction arrives exactly at address (code is
// read the same way from most starts after a few instructions). Without one, address - 1.
uint16_t InstructionBefore(uint16_t address, const MachineView& machine);
