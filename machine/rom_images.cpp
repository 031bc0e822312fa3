#include "machine/models.h"

#include "platform/platform.h"
#include "processor/memory.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t romImageSize = 16384;

void ReportSaveFailure(const std::string& path, int error) {
    currentPlatform->ShowMessage("Unable to save ROM image file: " + path + " (" +
                                     std::strerror(error) + ")",
                                 MessageIcon::Exclamation);
}

// A new file beside the target, created with the usual permissions (the umask applies).
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= size_t(written);
    }
    return true;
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

// Written to a temporary file beside the target and renamed over it only when complete,
// so a failed save leaves any existing file untouched.
void SaveROMImage(const std::string& path) {
    // Through a symbolic link the file it names is replaced, and the link stays.
    std::error_code linkError;
    std::string target = path;
    if (std::filesystem::is_symlink(path, linkError)) {
        std::filesystem::path linked = std::filesystem::canonical(path, linkError);
        if (!linkError) target = linked.string();
    }
    std::string temporary;
    int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        ReportSaveFailure(path, errno);
        return;
    }
    // A file being replaced keeps its permissions.
    struct stat existing;
    bool written =
        (::stat(target.c_str(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
        WriteAll(fd, memBanks[slotBank[0]], romImageSize) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return;
    if (written) error = errno;
    ::unlink(temporary.c_str());
    ReportSaveFailure(path, error);
}
