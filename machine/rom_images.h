#pragma once
// ROM image files: read into a ROM bank, opened by the user, saved from the ROM paged in.
#include <optional>
#include <string>

// Why a ROM image file could not be read.
struct ROMFileFailure {
    std::string path;
    std::string reason; // empty when there is no such file
};
// Reads the first 16384 bytes of the file into the bank. A file that cannot be used leaves the
// bank as it was and comes back with the reason.
std::optional<ROMFileFailure> LoadROMImage(const std::string& path, int bank);
// The Open command for a ROM image: reset, the 48K model, and the image in bank 8, but only
// once the file has proved to be an image. A refused file is reported and leaves the machine
// running as it was.
bool OpenROMImage(const std::string& path);
// False, with a message, when the file could not be written.
bool SaveROMImage(const std::string& path);
