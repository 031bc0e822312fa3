/*
 * Passes snapshot reading and writing on to the platform's file calls and words the messages about
 * them. A failed read only fills in reason, which the SNA loader hands to ReportRefusedSnapshot,
 * whereas a failed write is reported here, so savers just return false.
 */
#include "snapshots/snapshot_file.h"

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/user_file.h"
#include "snapshots/sna.h"

bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    return ReadUserFile(path, snapshotMaxFileSize, bytes, reason);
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
    // The reason lands in mid-sentence, so it must not end with a full stop.
    currentPlatform->ShowMessage("The snapshot file '" + path + "' could not be loaded: " + reason +
                                     ". The machine was left as it was.",
                                 MessageIcon::Exclamation);
}

void ShowSnapshotCaption(const std::string& path) {
    currentPlatform->SetCaption("Mirelt - " + FileNameOnly(path));
}
