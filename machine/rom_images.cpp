#include "machine/rom_images.h"

#include "machine/memory.h"
#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/user_file.h"

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace {
// A file may hold several ROMs one after another (the four of a +3 make 64 KB); the first is
// the image. A larger file holds no ROM image and is not read.
constexpr size_t romFileLargestSize = 4 * romImageSize;

// Why a file holds no usable image, in words that follow its name.
enum class ROMReadFailure { none, notFound, unopened, unreadable };

// Reads and checks the image before anything in the machine changes.
ROMReadFailure ReadROMImage(const std::string& path, ROMImage& image, std::string& reason) {
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
        return ROMReadFailure::notFound;
    std::vector<uint8_t> bytes;
    if (!ReadUserFile(path, romFileLargestSize, bytes, reason)) return ROMReadFailure::unopened;
    if (bytes.size() < romImageSize) {
        reason = "it is " + std::to_string(bytes.size()) + " bytes long; a ROM image has " +
                 std::to_string(romImageSize);
        return ROMReadFailure::unreadable;
    }
    std::memcpy(image.data(), bytes.data(), image.size());
    return ROMReadFailure::none;
}

// A reason that follows the file's name, as a sentence of its own.
std::string Sentence(std::string reason) {
    if (!reason.empty()) reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    return "\n\n" + reason + ".";
}

void ReportOpenFailure(const std::string& path, ROMReadFailure failure, const std::string& reason) {
    std::string text;
    switch (failure) {
    case ROMReadFailure::notFound:
        text = "The ROM image file '" + path + "' could not be found.";
        break;
    case ROMReadFailure::unopened:
        text = "Unable to open ROM image file: " + path + Sentence(reason);
        break;
    default:
        text = "An error ocurred whilst reading the ROM image file: " + path + Sentence(reason);
        break;
    }
    currentPlatform->ShowMessage(text, MessageIcon::Exclamation);
}
} // namespace

std::optional<ROMFileFailure> LoadROMImage(const std::string& path, int bank) {
    ROMImage image;
    std::string reason;
    if (ReadROMImage(path, image, reason) != ROMReadFailure::none)
        return ROMFileFailure{path, reason};
    std::memcpy(memory.banks[bank], image.data(), image.size());
    return std::nullopt;
}

bool ReadOpenedROMImage(const std::string& path, ROMImage& image) {
    std::string reason;
    if (ROMReadFailure failure = ReadROMImage(path, image, reason);
        failure != ROMReadFailure::none) {
        ReportOpenFailure(path, failure, reason);
        return false;
    }
    return true;
}

// A failed save leaves any existing file untouched; through a symbolic link the file it names
// is replaced and the link stays.
bool SaveROMImage(const std::string& path) {
    std::string reason;
    if (WriteFileAtomically(path, std::span(memory.banks[paging.slotBank[0]], romImageSize),
                            reason))
        return true;
    currentPlatform->ShowMessage("Unable to save ROM image file: " + path + " (" + reason + ")",
                                 MessageIcon::Exclamation);
    return false;
}
