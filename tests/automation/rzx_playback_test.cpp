#include "automation/rzx_playback.h"
#include "automation/rzx_recorder.h"
#include "snapshots/rzx_file_builder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Playback as the machine would drive it, written down: "S:z80" a snapshot loaded, "R@1234"
// a recording block starting 1234 T-states into its frame, "F3500:BF,FF" a frame of 3500
// fetches whose reads took those values.
std::string Played(RzxPlayback& playback) {
    std::string trace;
    for (;;) {
        const RzxPlayback::Step step = playback.Next();
        switch (step.kind) {
        case RzxPlayback::Step::Kind::loadSnapshot:
            trace += " S:" + step.snapshot->extension;
            break;
        case RzxPlayback::Step::Kind::startRecording:
            trace += " R@" + std::to_string(step.recording->tstates);
            break;
        case RzxPlayback::Step::Kind::playFrame: {
            trace += " F" + std::to_string(playback.FetchTarget()) + ":";
            uint8_t value;
            for (int reads = 0; playback.TakeInput(value); ++reads) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%s%02X", reads ? "," : "", value);
                trace += hex;
            }
            std::string problem;
            EXPECT_TRUE(playback.EndFrame(problem)) << problem;
            break;
        }
        case RzxPlayback::Step::Kind::finished: return trace.substr(1);
        }
    }
}

RzxFile Read(const Bytes& bytes) {
    RzxFile file;
    std::string reason;
    EXPECT_TRUE(ReadRzx(bytes, file, reason)) << reason;
    return file;
}

// A file put together from the format's layout: a creator, a security block, two snapshots in
// a row (rollback points), a block with a repeated frame, one with no snapshot before it that
// carries on, and a last snapshot after everything.
TEST(RzxPlayback, PlaysEveryBlockOfAFileInOrder) {
    const Bytes file = RzxCat({
        RzxHeader(),
        RzxCreatorBlock("Other", 1, 0),
        RzxEnvelope(0x20, Bytes(8, 0)),
        RzxSnapshotBlock(0, "SNA", 3, {1, 2, 3}),
        RzxSnapshotBlock(2, "z80", 4, RzxZlib({4, 5, 6, 7})),
        RzxRecordingBlock(3, 1234, 0,
                          RzxCat({RzxFrameRecord(3500, 2, {0xBF, 0xFF}),
                                  RzxFrameRecord(3498, 0xFFFF), RzxFrameRecord(0, 0)})),
        RzxRecordingBlock(1, 7, 2, RzxZlib(RzxFrameRecord(10, 1, {0x1F}))),
        RzxSnapshotBlock(0, "szx", 1, {9}),
    });
    RzxPlayback playback(Read(file));
    EXPECT_EQ(playback.FrameCount(), 4u);
    EXPECT_EQ(playback.StatusText(), "Playback: frame 1 of 4");
    EXPECT_EQ(Played(playback), "S:sna S:z80 R@1234 F3500:BF,FF F3498:BF,FF F0: R@7 F10:1F S:szx");
    EXPECT_EQ(playback.StatusText(), "Playback: frame 4 of 4");
}

TEST(RzxPlayback, AFrameThatReadsMoreOrLessThanRecordedDoesNotFit) {
    const Bytes bytes = RzxCat({
        RzxHeader(),
        RzxSnapshotBlock(0, "z80", 1, {0}),
        RzxRecordingBlock(2, 0, 0,
                          RzxCat({RzxFrameRecord(100, 1, {0xFE}), RzxFrameRecord(90, 2, {1, 2})})),
    });
    RzxPlayback overrun(Read(bytes));
    EXPECT_EQ(overrun.Next().kind, RzxPlayback::Step::Kind::loadSnapshot);
    EXPECT_EQ(overrun.Next().kind, RzxPlayback::Step::Kind::startRecording);
    EXPECT_EQ(overrun.Next().kind, RzxPlayback::Step::Kind::playFrame);
    uint8_t value = 0;
    EXPECT_TRUE(overrun.TakeInput(value));
    EXPECT_EQ(value, 0xFE);
    EXPECT_FALSE(overrun.TakeInput(value));
    EXPECT_EQ(overrun.StoppedMessage(overrun.Overrun()),
              "The recording does not fit the machine at frame 1 of 2: the program read more "
              "ports than the 1 the frame holds. Playback has stopped; the machine runs on from "
              "there.");

    RzxPlayback unread(Read(bytes));
    unread.Next();
    unread.Next();
    unread.Next();
    EXPECT_TRUE(unread.TakeInput(value));
    std::string problem;
    EXPECT_TRUE(unread.EndFrame(problem));
    EXPECT_EQ(unread.Next().kind, RzxPlayback::Step::Kind::playFrame);
    EXPECT_EQ(unread.FetchTarget(), 90);
    EXPECT_TRUE(unread.TakeInput(value));
    EXPECT_FALSE(unread.EndFrame(problem));
    EXPECT_EQ(unread.StoppedMessage(problem),
              "The recording does not fit the machine at frame 2 of 2: the frame ended with 1 of "
              "its 2 port reads unused. Playback has stopped; the machine runs on from there.");
}

RzxSnapshot Snapshot(uint8_t mark) {
    return {"szx", false, {mark, mark}, 0};
}

void RecordFrame(RzxRecorder& recorder, uint16_t fetches, const Bytes& inputs) {
    for (uint8_t value : inputs)
        recorder.AddInput(value);
    recorder.EndFrame(fetches);
}

// What the recorder keeps plays back, written and read again, as it was recorded; a rollback
// forgets what came after its bookmark, and a block left empty is not written.
TEST(RzxRecorder, RecordsFramesBookmarksAndRollbacksThatPlayBack) {
    RzxRecorder recorder;
    recorder.Start({"Mirelt", 1, 20, {}}, Snapshot(1), 100);
    EXPECT_TRUE(recorder.Running());
    RecordFrame(recorder, 500, {0xBF, 0xFF});
    RecordFrame(recorder, 501, {0xBF, 0xFF}); // stored as a repeat
    RecordFrame(recorder, 502, {});
    EXPECT_EQ(recorder.InsertBookmark(Snapshot(2), 200), 1u);
    RecordFrame(recorder, 600, {0x01});
    RecordFrame(recorder, 601, {0x02});
    EXPECT_EQ(recorder.FrameCount(), 5u);
    EXPECT_EQ(recorder.RollBack(), 1u); // both frames after the bookmark are gone
    EXPECT_EQ(recorder.FrameCount(), 3u);
    RecordFrame(recorder, 700, {0x03});
    EXPECT_EQ(recorder.InsertBookmark(Snapshot(3), 300), 2u);
    EXPECT_EQ(recorder.InsertBookmark(Snapshot(4), 400), 3u); // the block between is empty
    RecordFrame(recorder, 800, {});
    recorder.AddInput(0x55); // a frame cut off by the stop is not kept
    const RzxFile recorded = recorder.Finish();
    EXPECT_FALSE(recorder.Running());
    EXPECT_EQ(recorded.recordings.size(), 3u);
    EXPECT_TRUE(recorded.recordings[0].frames[1].repeated);

    Bytes bytes;
    std::string reason;
    ASSERT_TRUE(WriteRzx(recorded, bytes, reason)) << reason;
    RzxPlayback playback(Read(bytes));
    EXPECT_EQ(
        Played(playback),
        "S:szx R@100 F500:BF,FF F501:BF,FF F502: S:szx R@200 F700:03 S:szx S:szx R@400 F800:");
    EXPECT_EQ(playback.File().snapshots[3].bytes, (Bytes{4, 4}));
    EXPECT_EQ(playback.File().creator->name, "Mirelt");
}

TEST(RzxRecorder, RollingBackWithoutABookmarkGoesToTheStart) {
    RzxRecorder recorder;
    recorder.Start({"Mirelt", 1, 20, {}}, Snapshot(1), 5);
    RecordFrame(recorder, 10, {1});
    EXPECT_EQ(recorder.RollBack(), 0u);
    EXPECT_EQ(recorder.RollBack(), 0u);
    RecordFrame(recorder, 11, {2});
    const RzxFile file = recorder.Finish();
    ASSERT_EQ(file.recordings.size(), 1u);
    EXPECT_EQ(file.recordings[0].tstates, 5u);
    ASSERT_EQ(file.recordings[0].frames.size(), 1u);
    EXPECT_EQ(file.recordings[0].frames[0].fetchCount, 11);
}

} // namespace
