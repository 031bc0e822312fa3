#include "platform/user_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string SystemError(const char* what, int error) {
    return std::string("it could not be ") + what + " (" + std::strerror(error) + ")";
}

// What the path holds instead of a regular file, as the rest of a sentence.
std::string NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is not a regular file";
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};
} // namespace

bool ReadUserFile(const std::string& path, size_t largestValidSize, std::vector<uint8_t>& bytes,
                  std::string& reason) {
    bytes.clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer, and some
    // devices wait for a carrier. O_NOCTTY keeps a terminal from becoming ours.
    int fd;
    do
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than what open said.
        struct stat status;
        if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            reason = NotAFile(status.st_mode);
        else
            reason = SystemError("opened", error);
        return false;
    }
    Descriptor file(fd);
    struct stat status;
    if (fstat(fd, &status) != 0) {
        reason = SystemError("examined", errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = NotAFile(status.st_mode);
        return false;
    }
    if (uint64_t(status.st_size) > largestValidSize) {
        reason = "it is " + std::to_string(status.st_size) +
                 " bytes long, more than such a file can be (at most " +
                 std::to_string(largestValidSize) + " bytes)";
        return false;
    }
    // The file may grow while it is read: take at most one byte more than the largest valid
    // size, which tells that it did.
    bytes.reserve(size_t(status.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const size_t room = largestValidSize + 1 - bytes.size();
        ssize_t got = read(fd, chunk, std::min(sizeof chunk, room));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = SystemError("read", errno);
            bytes.clear();
            return false;
        }
        if (got == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > largestValidSize) {
            reason = "it grew while it was read, past the " + std::to_string(largestValidSize) +
                     " bytes such a file can have";
            bytes.clear();
            return false;
        }
    }
}

std::optional<std::string> WhyNotARegularFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        const bool nothingThere = errno == ENOENT || errno == ENOTDIR;
        return nothingThere ? std::nullopt : std::optional(SystemError("examined", errno));
    }
    if (S_ISREG(status.st_mode)) return std::nullopt;
    return NotAFile(status.st_mode);
}

std::string FileNameOnly(const std::string& path) {
    std::string name = path;
    size_t colon = name.find(':');
    if (colon != std::string::npos) name = name.substr(colon + 1);
    size_t separator = name.find_last_of("\\/");
    if (separator != std::string::npos) name = name.substr(separator + 1);
    return name;
}
