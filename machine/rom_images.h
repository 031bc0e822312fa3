#pragma once
// ROM image files: read into a ROM bank, opened by the user, saved from the ROM paged in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr size_t romImageSize = 16384;
using ROMImage = std::array<uint8_t, romImageSize>;

// Why a ROM image file could not be read.
struct ROMFileFailure {
    std::string path;
    std::string reason; // empty when there is no such file
};
// Reads the first 16384 bytes of the file into the bank. A file that cannot be used leaves the
// bank as it was and comes back with the reason.
std::optional<ROMFileFailure> LoadROMImage(const std::string& path, int bank);
// A ROM image file the user opened, read and checked; a refused file is reported (false).
bool ReadOpenedROMImage(const std::string& path, ROMImage& image);
// False, with a message, when the file could not be written.
bool SaveROMImage(const std::string& path);
