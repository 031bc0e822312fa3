/*
 * Builds the recording in memory as a run of snapshots, each followed by the block of frames
 * recorded from it. Port reads gather in frameInputs until EndFrame moves them into the last
 * block; a bookmark opens a new block, and a rollback cuts back to the last snapshot. Start must
 * come first, because EndFrame and RollBack rely on a last block and snapshot being there.
 */
#include "automation/rzx_recorder.h"

namespace {
// As the reader counts a file against its bound.
size_t UnpackedSize(const RzxFile& file) {
    size_t size = 0;
    for (const RzxSnapshot& snapshot : file.snapshots)
        size += snapshot.bytes.size();
    for (const RzxRecording& recording : file.recordings)
        size += recording.frames.size() * 4 + recording.inputs.size();
    return size;
}
} // namespace

void RzxRecorder::Start(const RzxCreator& creator, RzxSnapshot snapshot, uint32_t tstates) {
    file = {};
    file.creator = creator;
    snapshotTstates.clear();
    frameInputs.clear();
    unpackedSize = 0;
    running = true;
    // The starting snapshot is stored like a bookmark, as entry 0, which Bookmarks() leaves out of
    // its count.
    InsertBookmark(std::move(snapshot), tstates);
}

void RzxRecorder::BeginBlock(uint32_t tstates) {
    RzxRecording block;
    block.tstates = tstates;
    file.recordings.push_back(std::move(block));
}

// A block that holds no frames says nothing a reader needs.
void RzxRecorder::DropEmptyBlock() {
    if (!file.recordings.empty() && file.recordings.back().frames.empty())
        file.recordings.pop_back();
}

void RzxRecorder::EndFrame(uint16_t fetches) {
    RzxRecording& block = file.recordings.back();
    const size_t inputsBefore = block.inputs.size();
    AddRzxFrame(block, fetches, frameInputs);
    // Counted by what the block's inputs grew by, plus 4 for the frame itself: 3 bytes added make
    // 7.
    unpackedSize += 4 + block.inputs.size() - inputsBefore;
    frameInputs.clear();
}

size_t RzxRecorder::InsertBookmark(RzxSnapshot snapshot, uint32_t tstates) {
    DropEmptyBlock();
    frameInputs.clear();
    // Taken after the empty block is dropped: with one full block and one empty, this is 1, the
    // index of the block begun below.
    snapshot.recordingsBefore = file.recordings.size();
    unpackedSize += snapshot.bytes.size();
    file.snapshots.push_back(std::move(snapshot));
    snapshotTstates.push_back(tstates);
    BeginBlock(tstates);
    return Bookmarks();
}

size_t RzxRecorder::RollBack() {
    const RzxSnapshot& last = file.snapshots.back();
    // Blocks from the last snapshot on go, while the snapshot itself stays, so a second rollback
    // returns to the same point.
    file.recordings.resize(last.recordingsBefore);
    frameInputs.clear();
    BeginBlock(snapshotTstates.back());
    unpackedSize = UnpackedSize(file);
    return Bookmarks();
}

size_t RzxRecorder::FrameCount() const {
    size_t frames = 0;
    for (const RzxRecording& recording : file.recordings)
        frames += recording.frames.size();
    return frames;
}

RzxFile RzxRecorder::Recorded() const {
    RzxFile recorded = file;
    // Dropped from the copy only, as the running recording still needs its open block for the next
    // EndFrame.
    if (!recorded.recordings.empty() && recorded.recordings.back().frames.empty())
        recorded.recordings.pop_back();
    return recorded;
}

RzxFile RzxRecorder::Finish() {
    DropEmptyBlock();
    running = false;
    frameInputs.clear();
    snapshotTstates.clear();
    unpackedSize = 0;
    return std::move(file);
}
