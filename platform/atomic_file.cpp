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
    if (targetExists && ReadOnly(target, targetInfo)) {
        reason = "The file is read-only";
        return false;
    }
    const TargetName name = SplitTarget(target);
    RemoveStaleTemporaries(name);
    std::string temporary;
    int fd = CreateTemporaryFile(name, temporary);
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
