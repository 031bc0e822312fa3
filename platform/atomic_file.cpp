#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

struct TargetName {
    std::string folder; // with its trailing slash; empty for the current folder
    std::string name;
};

TargetName SplitTarget(const std::string& target) {
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

std::string TemporaryPrefix(const TargetName& target) {
    return "." + target.name + ".tmp-";
}

// The process id of a name of our own temporaries ("PID-N" after the prefix), or 0.
pid_t TemporaryOwner(const std::string& rest) {
    size_t dash = rest.find('-');
    auto digitsOnly = [](const std::string& text) {
        return !text.empty() && text.size() <= 9 &&
               std::all_of(text.begin(), text.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    if (dash == std::string::npos || !digitsOnly(rest.substr(0, dash)) ||
        !digitsOnly(rest.substr(dash + 1)))
        return 0;
    return pid_t(std::atol(rest.substr(0, dash).c_str()));
}

// A save killed half-way leaves its temporary behind. Those of a process that no longer runs
// (or of an earlier process with our id: this one writes one file at a time) are removed;
// another running Mirelt may be writing its own.
void RemoveStaleTemporaries(const TargetName& target) {
    DIR* folder = opendir(target.folder.empty() ? "." : target.folder.c_str());
    if (!folder) return;
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t owner = TemporaryOwner(name.substr(prefix.size()));
        if (owner <= 0) continue;
        const bool running = owner != getpid() && (kill(owner, 0) == 0 || errno == EPERM);
        struct stat info;
        const std::string path = target.folder + name;
        if (!running && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(path.c_str());
    }
    closedir(folder);
}

// A hidden name beside the target, created exclusively so that no other file is clobbered.
int CreateTemporaryFile(const TargetName& target, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.folder + TemporaryPrefix(target) + std::to_string(getpid()) + "-" +
                    std::to_string(attempt);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Root may write anything, so the permission bits are asked as well: a file nobody may write
// is one the user set read-only.
bool ReadOnly(const std::string& target, const struct stat& info) {
    return access(target.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0;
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
    if (targetExists && ReadOnly(target, targetInfo)) {
        reason = "The file is read-only";
        return false;
    }
    const TargetName name = SplitTarget(target);
    RemoveStaleTemporaries(name);
    fd = CreateTemporaryFile(name, temporary);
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
