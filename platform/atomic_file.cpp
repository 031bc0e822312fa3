#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Replacing a symbolic link would cut it from the file the user meant; write where it points.
std::string ResolveLink(const std::string& path) {
    struct stat linkInfo;
    char resolved[PATH_MAX];
    if (lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
        realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// A hidden name beside the target, created exclusively so that no other file is clobbered.
int CreateTemporaryFile(const std::string& target, std::string& temporary) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                    std::to_string(attempt);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(written);
    }
    return true;
}
} // namespace

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason) {
    std::string target = ResolveLink(path);
    struct stat targetInfo;
    bool targetExists = stat(target.c_str(), &targetInfo) == 0;
    if (targetExists && S_ISDIR(targetInfo.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    std::string temporary;
    int fd = CreateTemporaryFile(target, temporary);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // A replaced file keeps its permissions.
    if (targetExists) (void)fchmod(fd, targetInfo.st_mode & 07777);
    bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (written) error = errno;
    unlink(temporary.c_str());
    reason = std::strerror(error);
    return false;
}
