/*
 * Adds frames to a recording, sharing the values of equal neighbours, and finds the snapshot that
 * belongs before a recording.
 */
#include "snapshots/rzx_file.h"

#include <algorithm>

void AddRzxFrame(RzxRecording& recording, uint16_t fetchCount, std::span<const uint8_t> inputs) {
    RzxFrame frame;
    frame.fetchCount = fetchCount;
    frame.inputCount = uint16_t(inputs.size());
    if (!recording.frames.empty() && !inputs.empty()) {
        const RzxFrame& last = recording.frames.back();
        const auto lastInputs = recording.Inputs(recording.frames.size() - 1);
        if (std::ranges::equal(lastInputs, inputs)) {
            frame.repeated = true;
            // Pointing at the earlier values stores them once: three frames that each read a
            // single 5 keep one byte and share its start.
            frame.inputStart = last.inputStart;
            recording.frames.push_back(frame);
            return;
        }
    }
    frame.inputStart = uint32_t(recording.inputs.size());
    recording.inputs.insert(recording.inputs.end(), inputs.begin(), inputs.end());
    recording.frames.push_back(frame);
}

const RzxSnapshot* RzxSnapshotBefore(const RzxFile& file, size_t recording) {
    const RzxSnapshot* found = nullptr;
    // The last match wins, since a later snapshot replaces an earlier one at the same place.
    for (const RzxSnapshot& snapshot : file.snapshots)
        if (snapshot.recordingsBefore == recording) found = &snapshot;
    return found;
}
