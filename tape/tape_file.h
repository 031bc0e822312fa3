#pragma once
// Tape files: opening one into the deck, and writing the tape in the deck as TAP or TZX.
// Failures are shown in a message box; nothing changes on a failure (the deck keeps its tape,
// a file on disk stays as it was).
#include "tape/tape_block.h"

#include <cstdint>
#include <string>
#include <vector>

// True when the file was read and its tape inserted (stopped at its first block).
bool OpenTapeFile(const std::string& path);
// By the name's ending: ".tap" takes standard blocks only, anything else is written as TZX.
bool SaveTapeFile(const std::string& path);

// The images, for the writer and the tests. TapImage refuses (false, with the block's name in
// reason) a tape with any block that is not standard speed data.
std::vector<uint8_t> TzxImage(const std::vector<TapeBlock>& blocks);
bool TapImage(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& image,
              std::string& reason);
