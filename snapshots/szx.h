#pragma once
// ZX-State (.szx) snapshots of the running machine. The loader returns false, and leaves the
// machine as it was, when the file is refused (one message names the block and the fault);
// the saver returns false when the file could not be written. Saving never changes the machine.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool LoadSZX(const std::string& path);
bool SaveSZX(const std::string& path);
// The file SaveSZX writes, for a snapshot kept inside another file.
std::vector<uint8_t> BuildSZX();

// LoadSZX on a file already read; path names it in the caption and in messages.
bool LoadSZXFromBytes(std::span<const uint8_t> file, const std::string& path);
