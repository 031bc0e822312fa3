#pragma once
// The tape as a WAV recording of its signal, to play into a real Spectrum: every pulse the
// player gives from the first block to the tape's end (on past stop blocks, round its loops,
// along its jumps) as a square wave at 44 100 Hz, 8-bit unsigned mono, 0x20 for the low level
// and 0xE0 for the high. Written through the atomic writer, piece by piece.
#include "tape/tape_block.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t wavTapeRate = 44100;
inline constexpr uint8_t wavTapeLow = 0x20, wavTapeHigh = 0xE0;
// A tape that plays longer (one that goes round for ever) is refused rather than written.
inline constexpr uint32_t wavTapeLongestHours = 6;

bool SaveTapeAsWav(const std::vector<TapeBlock>& blocks, const std::string& path,
                   std::string& reason);
