#pragma once
// Z80 snapshots: versions 1 to 3 read, version 2 written with compressed blocks.
#include <cstdint>
#include <span>
#include <string>

bool LoadZ80(const std::string& path);
bool SaveZ80(const std::string& path);

// LoadZ80 on a file already read; path names it in the caption and in messages.
bool LoadZ80FromBytes(std::span<const uint8_t> file, const std::string& path);

constexpr size_t z80MainHeaderSize = 30;
constexpr uint16_t z80Version2HeaderLength = 23;
constexpr uint16_t z80RawBlockLength = 0xFFFF; // a block of 16384 bytes stored as they are
