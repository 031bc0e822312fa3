#pragma once
// Label files as the common assemblers write them, one label a line:
//   NAME EQU VALUE    NAME: EQU VALUE    NAME = VALUE
// with EQU in any case and VALUE in decimal, 0x.., $.., #.. or ..h (pasmo's symbol file,
// "start EQU 08000H", and z80asm's label file, "start: equ $8000", are both of these forms).
// Text from a ';' on is a comment; blank lines are ignored. A name starts with a letter, '_',
// '.', '@' or '?'; values run from 0 to 0xFFFF. Any other line is skipped and counted.
#include "disassembler/label_table.h"

#include <cstddef>
#include <string>
#include <string_view>

struct LabelFileCount {
    size_t labels = 0;  // lines read as labels
    size_t skipped = 0; // lines not understood
};

// Adds the labels in text to table.
LabelFileCount ReadLabels(std::string_view text, LabelTable& table);

// Replaces table with the labels of the file. When the file cannot be read or holds no label,
// returns false with the reason in error and leaves table as it was.
bool LoadLabelFile(const std::string& path, LabelTable& table, LabelFileCount& count,
                   std::string& error);
