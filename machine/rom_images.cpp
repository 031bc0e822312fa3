#include "machine/models.h"

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "processor/memory.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>

namespace {
constexpr size_t romImageSize = 16384;

void ReportSaveFailure(const std::string& path, const std::string& reason) {
    currentPlatform->ShowMessage("Unable to save ROM image file: " + path + " (" + reason + ")",
                                 MessageIcon::Exclamation);
}
} // namespace

void LoadROMImage(const std::string& path, int bank) {
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) {
        currentPlatform->ShowMessage("The ROM image file '" + path + "' could not be found.",
                                     MessageIcon::Exclamation);
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        currentPlatform->ShowMessage("Unable to open ROM image file: " + path,
                                     MessageIcon::Exclamation);
        return;
    }
    // Read into a buffer first: a short or failed read must leave the bank as it was.
    std::array<uint8_t, romImageSize> image;
    size_t read = std::fread(image.data(), 1, image.size(), file);
    std::fclose(file);
    if (read != image.size()) {
        currentPlatform->ShowMessage("An error ocurred whilst reading the ROM image file: " + path,
                                     MessageIcon::Exclamation);
        return;
    }
    std::memcpy(memBanks[bank], image.data(), image.size());
}

// A failed save leaves any existing file untouched; through a symbolic link the file it names
// is replaced and the link stays.
void SaveROMImage(const std::string& path) {
    std::string reason;
    if (!WriteFileAtomically(path, std::span(memBanks[slotBank[0]], romImageSize), reason))
        ReportSaveFailure(path, reason);
}
