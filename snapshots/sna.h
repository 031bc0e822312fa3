#pragma once
// SNA snapshots, 48K and 128K layouts. Loaders return false (and leave the machine as it
// was) when the file is refused; savers return false when the file could not be written, or
// (48K layout, with the stack at the foot of RAM) could not hold the state. Saving never
// changes the machine.
#include <cstdint>
#include <span>
#include <string>

bool LoadSNA(const std::string& path);
bool SaveSNA(const std::string& path);

// LoadSNA on a file already read; path names it in the caption and in messages.
bool LoadSNAFromBytes(std::span<const uint8_t> file, const std::string& path);

constexpr size_t snaHeaderSize = 27;
constexpr size_t sna48Size = 49179;
constexpr size_t sna128Size = 131103;         // five further banks
constexpr size_t sna128SixBanksSize = 147487; // six, when bank 2 or 5 is paged at 0xC000
