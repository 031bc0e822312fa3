#pragma once
// The deck's tape as a PZX image, playing the signal the deck plays. Data blocks become a pulse
// block of pilot and syncs and a data block of two pulses a bit (with the ROM's 945 T-state
// tail where the level is high before a pause), followed by their pause; a direct recording a
// data block of one sample a bit; every other block with a signal the pulses the player makes
// of it, from the level it is at. Loops are written out in full; texts and group starts
// become browse points, archive info the header's texts, stop blocks stop blocks. Blocks with
// no signal and no counterpart (messages, hardware types, glue) are left out.
#include "tape/tape_block.h"

#include <cstdint>
#include <string>
#include <vector>

// False, with a reason naming the block, for a tape that jumps, calls or offers a choice (a PZX
// file plays in one order) or whose image would be larger than a tape file may be.
bool PzxImage(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& image,
              std::string& reason);
