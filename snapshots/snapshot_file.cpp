#include "snapshots/snapshot_file.h"

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "snapshots/sna.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::string("it could not be opened (") + std::strerror(errno) + ")";
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::string("it could not be read (") + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > snapshotMaxFileSize) {
            reason = "it is far larger than any snapshot";
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool WriteSnapshotFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string reason;
    if (WriteFileAtomically(path, bytes, reason)) return true;
    currentPlatform->ShowMessage("The snapshot file '" + path + "' could not be saved: " + reason +
                                     ". Any file already there was left as it was.",
                                 MessageIcon::Exclamation);
    return false;
}

void ReportRefusedSnapshot(const std::string& path, const std::string& reason) {
    currentPlatform->ShowMessage("The snapshot file '" + path + "' could not be loaded: " + reason +
                                     ". The machine was left as it was.",
                                 MessageIcon::Exclamation);
}

void ShowSnapshotCaption(const std::string& path) {
    currentPlatform->SetCaption("Mirelt - " + FileNameOnly(path));
}
