#include "machine/models.h"

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/user_file.h"
#include "processor/frame.h"
#include "processor/memory.h"

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace {
constexpr size_t romImageSize = 16384;
// A file may hold several ROMs one after another (the four of a +3 make 64 KB); the first is
// the image. A larger file holds no ROM image and is not read.
constexpr size_t romFileLargestSize = 4 * romImageSize;
using ROMImage = std::array<uint8_t, romImageSize>;

void ReportLoadFailure(const std::string& text) {
    currentPlatform->ShowMessage(text, MessageIcon::Exclamation);
}

void ReportSaveFailure(const std::string& path, const std::string& reason) {
    currentPlatform->ShowMessage("Unable to save ROM image file: " + path + " (" + reason + ")",
                                 MessageIcon::Exclamation);
}

// A reason that follows the file's name, as a sentence of its own.
std::string Sentence(std::string reason) {
    if (!reason.empty()) reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    return "\n\n" + reason + ".";
}

// Reads and checks the image before anything in the machine changes; a failure is reported.
bool ReadROMImage(const std::string& path, ROMImage& image) {
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) {
        ReportLoadFailure("The ROM image file '" + path + "' could not be found.");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadUserFile(path, romFileLargestSize, bytes, reason)) {
        ReportLoadFailure("Unable to open ROM image file: " + path + Sentence(reason));
        return false;
    }
    if (bytes.size() < romImageSize) {
        ReportLoadFailure("An error ocurred whilst reading the ROM image file: " + path +
                          Sentence("it is " + std::to_string(bytes.size()) +
                                   " bytes long; a ROM image has " + std::to_string(romImageSize)));
        return false;
    }
    std::memcpy(image.data(), bytes.data(), image.size());
    return true;
}
} // namespace

void LoadROMImage(const std::string& path, int bank) {
    ROMImage image;
    if (ReadROMImage(path, image)) std::memcpy(memBanks[bank], image.data(), image.size());
}

bool OpenROMImage(const std::string& path) {
    ROMImage image;
    if (!ReadROMImage(path, image)) return false;
    ResetMachine();
    SelectModel(0);
    std::memcpy(memBanks[8], image.data(), image.size());
    return true;
}

// A failed save leaves any existing file untouched; through a symbolic link the file it names
// is replaced and the link stays.
void SaveROMImage(const std::string& path) {
    std::string reason;
    if (!WriteFileAtomically(path, std::span(memBanks[slotBank[0]], romImageSize), reason))
        ReportSaveFailure(path, reason);
}
