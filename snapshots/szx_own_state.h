#pragma once
// What a ZX-State file has no block for, in a block of Mirelt's own (MRLT), so that a machine
// saved and loaded back is the machine that was saved: the refresh counter, Q and the working
// index register; the frame counter and the point in the frame; the memory map as the paging left
// it; the ULA's frame drawn so far and the decoded picture; the beeper's last change; the AY's
// counters, envelope and noise; the sound taken so far this frame. Other readers skip the block, as
// the format asks; a file without it, or with a version of it this program does not know, loads
// from the format's own blocks alone.
#include "machine/hardware.h"
#include "spectrum/machine.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The block's data for the live machine.
std::vector<uint8_t> WriteOwnState();

// Reads the block into own (only the parts it holds) and checks them against the model the
// file selects. False, with what is wrong (to follow "could not be loaded: "), for a damaged
// block or a value the machine cannot run with. A block of another version is no fault:
// true, with known false.
bool ReadOwnState(std::span<const uint8_t> block, Model model, Machine& own, bool& known,
                  std::string& reason);

// The parts the block holds, from own into the live machine, after the format's own blocks
// have been applied (the AY's registers are written again, then its counters put back).
void ApplyOwnState(const Machine& own);
