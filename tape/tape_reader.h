#pragma once
// TAP and TZX images parsed into blocks. Everything the player will rely on is checked here, so
// that a tape that is read plays without surprises: a malformed image is refused whole, with a
// reason that names the block and what is wrong.
#include "tape/tape_block.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// No tape image comes near this; it bounds what a named file may make us read.
inline constexpr size_t tapeLargestFileSize = 32u << 20;
// A CSW block's pulses; far more than hours of tape need.
inline constexpr size_t tapeLargestRecordingPulses = 16u << 20;
// What a tape may expand to, whatever its file: real tapes hold a few hundred blocks, and
// their Z-RLE recordings unpack to a few megabytes an hour.
inline constexpr size_t tapeLargestBlockCount = 65536;
inline constexpr size_t tapeLargestUnpackedSize = 64u << 20;

// A TZX image starts with its signature; anything else is read as TAP unless tzx says the
// file must be TZX (its name ends in .tzx). reason is set on failure ("block 3 (Turbo speed
// data): its data runs past the end of the file").
bool ReadTapeImage(std::span<const uint8_t> bytes, bool tzx, std::vector<TapeBlock>& blocks,
                   std::string& reason);
bool HasTzxSignature(std::span<const uint8_t> bytes);
