#pragma once
// WAV recordings of real tapes read into the deck's blocks. The RIFF chunks are walked for the
// format and the sound (PCM of 8 to 32 bits or floating point, any channel count, 8 kHz and
// up); of several channels the one with the most signal is used. Its edges (EdgeDetector) are
// timed in T-states from the recording's start and decoded into blocks (EdgeDecoder): ROM
// blocks become standard speed data, which the loader trap reads at once; the rest stays the
// recorded signal, as CSW recordings of 350 kHz (10 T-states a sample, a byte for almost every
// pulse), so that a recording of an hour takes a few megabytes. The file is read in pieces,
// never whole.
#include "tape/tape_block.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool ReadWavTapeFile(const std::string& path, std::vector<TapeBlock>& blocks, std::string& reason);
bool ReadWavImage(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks,
                  std::string& reason);
