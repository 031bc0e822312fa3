#pragma once
// SNA snapshots, 48K and 128K layouts. Loaders return false (and leave the machine as it
// was) when the file is refused; savers return false when the file could not be written.
#include <string>

bool LoadSNA(const std::string& path);
bool SaveSNA(const std::string& path);
// The file name without its folders ("\", "/" and the drive ":" all separate).
std::string FileNameOnly(const std::string& path);
