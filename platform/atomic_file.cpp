#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Small writes (a GIF's 255-byte blocks) gather into one system call.
constexpr size_t bufferSize = 64 * 1024;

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

bool WriteAll(int fd, const uint8_t* bytes, size_t length, uint64_t offset, bool positioned) {
    size_t done = 0;
    while (done < length) {
        ssize_t written = positioned ? pwrite(fd, bytes + done, length - done, off_t(offset + done))
                                     : write(fd, bytes + done, length - done);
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
    AtomicFileWriter file;
    if (!file.Open(path, reason)) return false;
    file.Write(bytes); // a failure here is Commit's to report
    return file.Commit(reason);
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

bool AtomicFileWriter::Open(const std::string& path, std::string& reason) {
    Abandon();
    target = ResolveLink(path);
    struct stat targetInfo;
    bool targetExists = stat(target.c_str(), &targetInfo) == 0;
    if (targetExists && S_ISDIR(targetInfo.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    fd = CreateTemporaryFile(target, temporary);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // A replaced file keeps its permissions.
    if (targetExists) (void)fchmod(fd, targetInfo.st_mode & 07777);
    error = 0;
    size = 0;
    buffer.reserve(bufferSize);
    return true;
}

bool AtomicFileWriter::Flush() {
    if (error == 0 && !buffer.empty() && !WriteAll(fd, buffer.data(), buffer.size(), 0, false))
        error = errno;
    buffer.clear();
    return error == 0;
}

bool AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
    if (fd < 0 || error != 0) return false;
    size += bytes.size();
    if (buffer.size() + bytes.size() > bufferSize && !Flush()) return false;
    if (bytes.size() >= bufferSize) {
        if (!WriteAll(fd, bytes.data(), bytes.size(), 0, false)) error = errno;
    } else {
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    }
    return error == 0;
}

bool AtomicFileWriter::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (fd < 0 || !Flush()) return false;
    if (!WriteAll(fd, bytes.data(), bytes.size(), offset, true)) error = errno;
    if (offset + bytes.size() > size) size = offset + bytes.size();
    return error == 0;
}

std::string AtomicFileWriter::Failure() const {
    return error == 0 ? std::string() : std::strerror(error);
}

bool AtomicFileWriter::Commit(std::string& reason) {
    if (fd < 0) {
        reason = std::strerror(EBADF);
        return false;
    }
    if (Flush() && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return true;
    unlink(temporary.c_str());
    reason = std::strerror(error);
    return false;
}

void AtomicFileWriter::Abandon() {
    if (fd < 0) return;
    close(fd);
    fd = -1;
    unlink(temporary.c_str());
    buffer.clear();
}
