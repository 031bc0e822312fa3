#pragma once
// Z80 snapshots: versions 1 to 3 read, version 2 written with compressed blocks.
#include <string>

bool LoadZ80(const std::string& path);
bool SaveZ80(const std::string& path);
