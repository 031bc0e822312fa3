#pragma once
// PZX tapes read into the deck's blocks. Each PZX block becomes the TZX blocks that play the
// same signal: a pilot and sync pulses followed by data of two equal pulses per bit become a
// standard speed or turbo block (so the loader trap reads a standard one at once), with the
// pause after them; other pulses become tones, pulse sequences or a CSW recording in exact
// T-states; sampled data a direct recording; browse points text descriptions; stops stop
// blocks; the header's texts archive info. Where a block's level differs from the level the
// player is at, a set-level block comes first. A malformed file is refused whole, with a reason
// that names the block and what is wrong; unknown blocks are skipped, as the format asks.
#include "tape/tape_block.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool ReadPzxImage(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks,
                  std::string& reason);
