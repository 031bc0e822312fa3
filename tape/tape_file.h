#pragma once
// Tape files: reading one for the deck (TAP, TZX, PZX, or a WAV recording of a tape), and
// writing the tape in the deck as any of them.
// Failures are shown in a message box; nothing changes on a failure (the deck keeps its tape,
// a file on disk stays as it was).
#include "tape/tape_block.h"

#include <cstdint>
#include <string>
#include <vector>

// True when the file was read into blocks, ready to be inserted; a refused file is reported.
bool ReadTapeFile(const std::string& path, std::vector<TapeBlock>& blocks);
// By the name's ending: ".tap" takes standard blocks only, ".pzx" a tape that plays in one
// order, ".wav" records the signal; anything else is written as TZX.
bool SaveTapeFile(const std::string& path);

// The images, for the writer and the tests. TapImage refuses (false, with the block's name in
// reason) a tape with any block that is not standard speed data.
std::vector<uint8_t> TzxImage(const std::vector<TapeBlock>& blocks);
bool TapImage(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& image,
              std::string& reason);
