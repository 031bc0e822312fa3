#pragma once
// Recording the machine's input as an RZX file, without the machine: the snapshots it starts
// from and the bookmarks to roll back to, and per frame the opcode fetches up to the frame's
// interrupt and the value of every port read in order. The caller takes the snapshots and
// counts the fetches; a rollback tells it which bookmark's machine to bring back.
#include "snapshots/rzx_file.h"

#include <cstdint>
#include <vector>

class RzxRecorder {
  public:
    // Starts afresh from a snapshot of the machine, taken `tstates` into its frame.
    void Start(const RzxCreator& creator, RzxSnapshot snapshot, uint32_t tstates);
    bool Running() const { return running; }

    // Every port read of the frame, in order.
    void AddInput(uint8_t value) { frameInputs.push_back(value); }
    // When the frame's interrupt is raised, taken or not: the frame's fetches from its start.
    void EndFrame(uint16_t fetches);
    // A file that would unpack to more than a reader takes: the caller stops and saves.
    bool Full() const { return unpackedSize + frameInputs.size() + 4 > rzxLargestUnpackedSize; }

    // A rollback point: the machine's snapshot now, recorded on from. Returns its number (1
    // for the first bookmark).
    size_t InsertBookmark(RzxSnapshot snapshot, uint32_t tstates);
    // Back to the last bookmark, or to the start when there is none: what was recorded since
    // is dropped and recording goes on from there. Returns the bookmark's number (0: the
    // start) so that the caller brings that machine back.
    size_t RollBack();
    size_t Bookmarks() const { return snapshotTstates.empty() ? 0 : snapshotTstates.size() - 1; }
    size_t FrameCount() const;
    // Where a rollback returns to: the last bookmark's snapshot (or the first), and where in
    // its frame it was taken.
    const RzxSnapshot& RollBackPoint() const { return file.snapshots.back(); }
    uint32_t RollBackTstates() const { return snapshotTstates.back(); }

    // The file as recorded so far, with no empty recording block in it; the recording goes on.
    RzxFile Recorded() const;
    // Ends the recording: its file, as Recorded gives it.
    RzxFile Finish();

  private:
    void BeginBlock(uint32_t tstates);
    void DropEmptyBlock();

    RzxFile file;
    std::vector<uint32_t> snapshotTstates; // where in its frame each snapshot was taken
    std::vector<uint8_t> frameInputs;
    size_t unpackedSize = 0; // of the frames and snapshots held, as the reader counts it
    bool running = false;
};
