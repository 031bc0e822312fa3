/*
 * Feeds ReadRzx hand-built byte strings and checks what it returns: creator, snapshots, frames and
 * counters for good files, and an exact refusal for bad ones. Good files go through Read, and
 * FramesOf turns a recording into plain tuples, so that stored and repeated frames compare by the
 * values playback would get. Damaged files are listed in one table and must leave the caller's
 * RzxFile as it was. The last test hands over small files that unpack to huge ones, and
 * ReasonWithin runs the reader in a child process with limited memory, passing the reason back
 * through a pipe.
 */
#include "rzx_file_builder.h"

#include "snapshots/rzx_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tuple>

namespace {

// A frame as playback sees it: fetches, whether it was stored as a repeat, the values it gives.
using Frame = std::tuple<uint16_t, bool, Bytes>;

// Values come from Inputs(i), not from the raw input bytes, so a repeated frame shows the values
// it inherits next to its repeated flag. A whole recording can then be compared in one
// expectation.
std::vector<Frame> FramesOf(const RzxRecording& recording) {
    std::vector<Frame> frames;
    for (size_t i = 0; i < recording.frames.size(); ++i) {
        const auto values = recording.Inputs(i);
        frames.emplace_back(recording.frames[i].fetchCount, recording.frames[i].repeated,
                            Bytes(values.begin(), values.end()));
    }
    return frames;
}

// The check is an EXPECT because a function that returns a value cannot use ASSERT. After a failed
// read the caller still gets a file, so tests assert the sizes of its lists before indexing them.
RzxFile Read(const Bytes& bytes) {
    RzxFile file;
    std::string reason;
    EXPECT_TRUE(ReadRzx(bytes, file, reason)) << reason;
    return file;
}

TEST(RzxRead, TheWorkedExampleGivesItsCreatorSnapshotAndFrames) {
    // The format's own example bytes: header, creator, a 49 179-byte SNA, and the same three
    // frames stored plain and compressed.
    Bytes sna(49179);
    // The pattern wraps every 256 bytes and keeps neighbouring bytes different, so a snapshot read
    // from the wrong offset would not match.
    for (size_t i = 0; i < sna.size(); ++i)
        sna[i] = uint8_t(i * 7);
    // Lengths here are little-endian and include the whole block. The snapshot's 0xC02C is 49196,
    // its 17-byte header plus 49179 bytes of data; the first recording's 0x20 is an 18-byte header
    // plus 14 bytes of frames; the second's 0x28 is the same header plus a 22-byte zlib stream. In
    // the plain frames, AC 0D is 3500 fetches, 02 00 the two values that follow, and the FF FF
    // after AA 0D marks the repeat.
    const Bytes bytes = RzxCat({
        {0x52, 0x5A, 0x58, 0x21, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00},
        {0x10, 0x1D, 0x00, 0x00, 0x00, 0x4D, 0x79, 0x52, 0x65, 0x63, 0x6F, 0x72, 0x64, 0x65, 0x72,
         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00},
        {0x30, 0x2C, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73, 0x6E, 0x61, 0x00, 0x1B, 0xC0,
         0x00, 0x00},
        sna,
        {0x80, 0x20, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xD2,
         0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAC, 0x0D, 0x02, 0x00,
         0xBF, 0xFF, 0xAA, 0x0D, 0xFF, 0xFF, 0x10, 0x0E, 0x00, 0x00},
        {0x80, 0x28, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00,
         0x02, 0x00, 0x00, 0x00, 0x78, 0x9C, 0x5B, 0xC3, 0xCB, 0xC4, 0xB0, 0xFF, 0xFF, 0x2A,
         0xDE, 0xFF, 0xFF, 0x05, 0xF8, 0x18, 0x18, 0x00, 0x2B, 0xAE, 0x05, 0x4D},
    });
    const RzxFile file = Read(bytes);
    // Asserted, since the next line dereferences the optional.
    ASSERT_TRUE(file.creator);
    EXPECT_EQ(*file.creator, (RzxCreator{"MyRecorder", 1, 2, {}}));
    ASSERT_EQ(file.snapshots.size(), 1u);
    EXPECT_EQ(file.snapshots[0].extension, "sna");
    EXPECT_FALSE(file.snapshots[0].external);
    EXPECT_EQ(file.snapshots[0].bytes, sna);
    EXPECT_EQ(file.snapshots[0].recordingsBefore, 0u);
    const std::vector<Frame> expected = {
        {3500, false, {0xBF, 0xFF}}, {3498, true, {0xBF, 0xFF}}, {3600, false, {}}};
    // The stored and the compressed recording must give identical results, so one loop checks both
    // against the same list.
    ASSERT_EQ(file.recordings.size(), 2u);
    for (const RzxRecording& recording : file.recordings) {
        EXPECT_EQ(recording.tstates, 1234u);
        EXPECT_FALSE(recording.isProtected);
        EXPECT_EQ(FramesOf(recording), expected);
    }
    // The repeat shares its values rather than holding a copy.
    EXPECT_EQ(file.recordings[0].inputs, Bytes({0xBF, 0xFF}));
    // The result points into file.snapshots, so comparing addresses shows which entry was chosen,
    // not just an equal one. The second recording has no snapshot between it and the first, hence
    // null.
    EXPECT_EQ(RzxSnapshotBefore(file, 0), &file.snapshots[0]);
    EXPECT_EQ(RzxSnapshotBefore(file, 1), nullptr);
    EXPECT_FALSE(file.signedFile);
    EXPECT_EQ(file.securityBlocks + file.unknownBlocks, 0);
}

TEST(RzxRead, SnapshotsKeepTheirPlaceAmongRecordingsAndOtherBlocksAreSkipped) {
    // The contents need only survive the trip: the test expects these made-up bytes back unchanged
    // and asks nothing of them as a real snapshot.
    const Bytes szx = {'Z', 'X', 'S', 'T', 1, 4, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    const Bytes z80(40, 0x33);
    const Bytes descriptor = {0x78, 0x56, 0x34, 0x12, 'g', 'a', 'm', 'e', '.', 'z', '8', '0', 0};
    const Bytes frame = RzxFrameRecord(100, 1, {0x1F});
    // The order of blocks is what matters here. One snapshot precedes the first recording, two
    // stand between the first and second, none between the second and third, and one follows the
    // last. The 0x99 block between a recording and a snapshot must not disturb that count.
    // Extensions are given in mixed case and expected back in lower case, and the final snapshot
    // is a zlib stream that unpacks to nothing.
    const Bytes bytes = RzxCat({
        RzxHeader(12, 1),
        RzxEnvelope(0x20, {1, 2, 3, 4, 5, 6, 7, 8}),
        RzxSnapshotBlock(2, "SZX", uint32_t(szx.size()), RzxZlib(szx)),
        RzxRecordingBlock(1, 5, 0, frame),
        RzxEnvelope(0x99, {0xFF, 0xFF}),
        RzxSnapshotBlock(0, "z80", uint32_t(z80.size()), z80),
        RzxSnapshotBlock(1, "Z80\0", uint32_t(descriptor.size()), descriptor),
        RzxRecordingBlock(2, 6, 2, RzxZlib(RzxCat({frame, RzxFrameRecord(0, 0xFFFF)}))),
        RzxRecordingBlock(1, 7, 1, frame),
        RzxSnapshotBlock(2, "sna", 0, RzxZlib({})),
        RzxEnvelope(0x21, {0, 8, 0xAA, 0, 8, 0xBB}),
    });
    const RzxFile file = Read(bytes);
    EXPECT_FALSE(file.creator);
    EXPECT_TRUE(file.signedFile);
    // Blocks 0x20 and 0x21 are the two counted here; 0x99 is the one unknown block.
    EXPECT_EQ(file.securityBlocks, 2);
    EXPECT_EQ(file.unknownBlocks, 1);

    ASSERT_EQ(file.snapshots.size(), 4u);
    // The last member is the number of recordings ahead of the snapshot, so the two that share a
    // gap both carry 1 and the trailing one carries 3.
    const std::vector<std::tuple<std::string, bool, Bytes, size_t>> snapshots = {
        {"szx", false, szx, 0},
        {"z80", false, z80, 1},
        {"z80", true, descriptor, 1},
        {"sna", false, {}, 3}};
    for (size_t i = 0; i < snapshots.size(); ++i) {
        const RzxSnapshot& s = file.snapshots[i];
        // std::tie compares the fields in place, without copying the bytes into a second tuple.
        EXPECT_EQ(std::tie(s.extension, s.external, s.bytes, s.recordingsBefore), snapshots[i])
            << "snapshot " << i + 1;
    }
    // The latest snapshot before a recording starts it; one with none carries on.
    EXPECT_EQ(RzxSnapshotBefore(file, 0), &file.snapshots[0]);
    // Snapshots 2 and 3 both have one recording before them; the later one wins, though it is an
    // external descriptor.
    EXPECT_EQ(RzxSnapshotBefore(file, 1), &file.snapshots[2]);
    // The trailing snapshot has three recordings before it, so it belongs to none of them and must
    // not be offered for the last.
    EXPECT_EQ(RzxSnapshotBefore(file, 2), nullptr);

    ASSERT_EQ(file.recordings.size(), 3u);
    // The second frame has zero fetches and no stored values, yet takes 0x1F from the frame before
    // it, here after unpacking.
    EXPECT_EQ(FramesOf(file.recordings[1]),
              (std::vector<Frame>{{100, false, {0x1F}}, {0, true, {0x1F}}}));
    EXPECT_EQ(file.recordings[1].tstates, 6u);
    // Only the flag is set; the frame itself is plain, so it parses and comes back as stored.
    EXPECT_TRUE(file.recordings[2].isProtected);
    EXPECT_EQ(FramesOf(file.recordings[2]), (std::vector<Frame>{{100, false, {0x1F}}}));
}

TEST(RzxRead, ARepeatTakesThePreviousFrameWhateverItHeldAndAFirstRepeatHasNoValues) {
    // The opening 0xFFFF has nothing to repeat and is read as an ordinary frame without values.
    // The one at 40 repeats the empty frame at 30, so it gives nothing rather than reaching back
    // to 1, 2. The one at 70 repeats a repeat and still gives 3.
    const Bytes frames =
        RzxCat({RzxFrameRecord(10, 0xFFFF), RzxFrameRecord(0, 2, {1, 2}), RzxFrameRecord(30, 0),
                RzxFrameRecord(40, 0xFFFF), RzxFrameRecord(50, 1, {3}), RzxFrameRecord(60, 0xFFFF),
                RzxFrameRecord(70, 0xFFFF)});
    const RzxFile file = Read(RzxCat({RzxHeader(), RzxRecordingBlock(7, 0, 0, frames)}));
    ASSERT_EQ(file.recordings.size(), 1u);
    EXPECT_EQ(FramesOf(file.recordings[0]), (std::vector<Frame>{{10, false, {}},
                                                                {0, false, {1, 2}},
                                                                {30, false, {}},
                                                                {40, true, {}},
                                                                {50, false, {3}},
                                                                {60, true, {3}},
                                                                {70, true, {3}}}));
}

// The reason is searched for inside the reader's message, so a case may give just the part it
// cares about.
struct Damaged {
    const char* what;
    Bytes bytes;
    std::string reason;
};

TEST(RzxRead, DamagedFilesAreRefusedWholeWithTheBlockAndTheFault) {
    const Bytes h = RzxHeader();
    const Bytes creator = RzxCreatorBlock("Someone", 1, 0);
    const Bytes frame = RzxFrameRecord(100, 2, {1, 2});
    const Bytes snapshot = Bytes(20, 9);
    Bytes cutStream = RzxZlib(snapshot);
    // A zlib stream ends in a 4-byte checksum, so dropping six bytes also takes the end of the
    // packed data.
    cutStream.resize(cutStream.size() - 6);
    Bytes badStream = RzxZlib(snapshot);
    // The first two bytes of a zlib stream, taken as one big-endian number, must divide by 31.
    // Lowering the first byte by one takes away 256, which is no multiple of 31, so zlib refuses
    // the header.
    badStream[0] = 0x77;
    Bytes cutFrames = RzxZlib(frame);
    // Three bytes come off the 4-byte checksum and the packed data stays whole. Every frame could
    // be unpacked, but the stream never reaches its end and must still be refused.
    cutFrames.resize(cutFrames.size() - 3);
    Bytes lengthPastEnd = RzxCat({h, RzxRecordingBlock(1, 0, 0, frame)});
    // The block is 18 bytes of header and a 6-byte frame, 24 in all, which leaves the 23 named in
    // the expected message.
    lengthPastEnd.pop_back();
    const Bytes shortEnvelope = {0x30, 4, 0, 0, 0};
    // Blocks and frames are numbered from 1, and the creator block counts too. The limit of 65538
    // bytes for one compressed frame is its 4-byte head plus 65534 values, the most a frame can
    // hold because a count of 0xFFFF means a repeat. The claim of 4294967295 frames must fail at
    // frame 2, where the data ends.
    const std::vector<Damaged> cases = {
        {"empty", {}, "it is not an RZX file"},
        {"another format", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}, "not an RZX file"},
        {"cut header", {'R', 'Z', 'X', '!', 0, 13}, "its header is cut short"},
        {"cut envelope", RzxCat({h, creator, {0x80, 40, 0}}),
         "block 2: the file ends inside its header"},
        {"length under five", RzxCat({h, shortEnvelope}),
         "block 1 (snapshot): its length 4 is less than its 5-byte header"},
        {"length past the end", lengthPastEnd,
         "block 1 (input recording): its length 24 runs past the end of the file (23 bytes "
         "left)"},
        {"unknown block past the end", RzxCat({h, {0x45, 9, 0, 0, 0, 1}}),
         "block 1 (unknown, id 0x45): its length 9 runs past"},
        {"short creator", RzxCat({h, RzxEnvelope(0x10, Bytes(23, 'a'))}),
         "block 1 (creator information): its length 28 is less than its 29-byte header"},
        {"short snapshot", RzxCat({h, creator, RzxEnvelope(0x30, Bytes(11, 0))}),
         "block 2 (snapshot): its length 16 is less than its 17-byte header"},
        {"snapshot shorter than its size", RzxCat({h, RzxSnapshotBlock(0, "sna", 21, snapshot)}),
         "block 1 (snapshot): it holds 20 bytes of snapshot, not the 21 it claims"},
        {"absurd snapshot", RzxCat({h, RzxSnapshotBlock(2, "szx", 0x7FFFFFFF, RzxZlib(snapshot))}),
         "block 1 (snapshot): it claims a snapshot of 2147483647 bytes"},
        {"snapshot unpacking short", RzxCat({h, RzxSnapshotBlock(2, "szx", 30, RzxZlib(snapshot))}),
         "block 1 (snapshot): its compressed snapshot unpacks to 20 bytes, not the 30 it claims"},
        {"snapshot unpacking long", RzxCat({h, RzxSnapshotBlock(2, "szx", 19, RzxZlib(snapshot))}),
         "block 1 (snapshot): its compressed snapshot unpacks to more than 19 bytes"},
        {"cut stream", RzxCat({h, RzxSnapshotBlock(2, "szx", 20, cutStream)}),
         "block 1 (snapshot): its compressed snapshot is cut short"},
        {"damaged stream", RzxCat({h, RzxSnapshotBlock(2, "szx", 20, badStream)}),
         "block 1 (snapshot): its compressed snapshot is damaged (zlib: incorrect header check)"},
        {"bytes after the stream",
         RzxCat({h, RzxSnapshotBlock(2, "szx", 20, RzxCat({RzxZlib(snapshot), {0, 0}}))}),
         "block 1 (snapshot): its compressed snapshot is followed by 2 stray bytes"},
        {"short recording", RzxCat({h, RzxEnvelope(0x80, Bytes(12, 0))}),
         "block 1 (input recording): its length 17 is less than its 18-byte header"},
        {"frame count too high", RzxCat({h, RzxRecordingBlock(3, 0, 0, RzxCat({frame, frame}))}),
         "block 1 (input recording): its frames end inside frame 3 of 3"},
        {"values cut short",
         RzxCat({h, RzxRecordingBlock(2, 0, 0, RzxCat({frame, RzxFrameRecord(9, 3, {1, 2})}))}),
         "its frames end inside frame 2 of 2, which holds 3 port reads"},
        {"frame count too low", RzxCat({h, RzxRecordingBlock(1, 0, 0, RzxCat({frame, {1, 2}}))}),
         "block 1 (input recording): 2 bytes follow its 1 frames"},
        {"absurd frame count", RzxCat({h, RzxRecordingBlock(0xFFFFFFFF, 0, 0, frame)}),
         "its frames end inside frame 2 of 4294967295"},
        {"compressed frames cut short", RzxCat({h, RzxRecordingBlock(1, 0, 2, cutFrames)}),
         "block 1 (input recording): its compressed frames is cut short"},
        {"compressed frames over what the frames could hold",
         RzxCat({h, RzxRecordingBlock(1, 0, 2, RzxZlib(Bytes(70000, 0)))}),
         "its compressed frames unpacks to more than 65538 bytes"},
        {"protected frames that do not parse", RzxCat({h, RzxRecordingBlock(1, 0, 1, {1, 2, 3})}),
         "block 1 (input recording): its frames end inside frame 1 of 1 (its frames are "
         "protected: encrypted with an unpublished key)"},
        {"a fault after good blocks",
         RzxCat({h, creator, RzxSnapshotBlock(0, "sna", 20, snapshot),
                 RzxRecordingBlock(1, 0, 0, frame), RzxRecordingBlock(2, 0, 0, frame)}),
         "block 4 (input recording): its frames end inside frame 2 of 2"},
    };
    RzxFile untouched;
    // A value no default RzxFile has, so a reader that cleared or partly filled its output before
    // failing would be caught by the comparison below.
    untouched.unknownBlocks = 77;
    for (const Damaged& c : cases) {
        RzxFile file = untouched;
        std::string reason;
        EXPECT_FALSE(ReadRzx(c.bytes, file, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        EXPECT_EQ(file, untouched) << c.what;
    }
}

// Zeros deflated in 1 MiB pieces, each flushed in full so that every piece after the first packs
// to the same bytes: a stream of `mebibytes` MiB in about a thousandth of that.
Bytes ZeroStream(size_t mebibytes) {
    const Bytes zeros(1u << 20, 0);
    // Zeroing leaves the allocator pointers null, which makes deflateInit use zlib's own.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // Each call carries on the same stream, so just the first piece holds the zlib header. A full
    // flush ends on a byte boundary and forgets earlier data, which is why later pieces can be
    // copied end to end. The buffer is trimmed to what deflate wrote.
    auto piece = [&] {
        Bytes out(compressBound(uLong(zeros.size())));
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(zeros.size());
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    Bytes packed = piece();
    const Bytes repeat = piece();
    // Two pieces exist already, so 4096 MiB adds 4094 copies. A count below 2 still gives two
    // pieces.
    for (size_t i = 2; i < mebibytes; ++i)
        packed.insert(packed.end(), repeat.begin(), repeat.end());
    deflateEnd(&stream);
    return packed; // no end: a reader must stop long before one
}

// Runs read in a child whose address space is capped, so that a reader which unpacked first and
// checked afterwards fails instead of slowing the machine.
std::string ReasonWithin(size_t addressSpace, const Bytes& bytes) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        // The child only writes and the parent only reads; each closes the end it does not use.
        close(channel[0]);
        // Set after the fork, so the limit binds the child and not the test runner. Going over it
        // makes an allocation throw, which ends in exit code 3.
        rlimit limit{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
        try {
            RzxFile file;
            std::string reason;
            // A successful read needs a word of its own, or it would look like an empty reason.
            if (ReadRzx(bytes, file, reason)) reason = "read";
            if (write(channel[1], reason.data(), reason.size()) < 0) _exit(2);
        } catch (...) {
            _exit(3); // never back into the test runner
        }
        // _exit skips exit handlers and buffered output inherited from the test runner, which
        // would otherwise run or be printed twice.
        _exit(0);
    }
    // Must come before the loop: while the parent holds a write end open, read would wait forever
    // instead of reporting the end.
    close(channel[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Covers both a child killed by a signal and one that left with code 2 or 3, so partial text
    // is not taken for a reason.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the reader died";
    return reason;
}

TEST(RzxRead, ASmallFileCannotUnpackToMoreThanTheBound) {
    // 4 GiB of frames in a 4 MB file, and then snapshots that are each within their own bound.
    const Bytes frames = RzxCat({RzxHeader(), RzxRecordingBlock(1000000, 0, 2, ZeroStream(4096))});
    // Shows that the input really is small for its 4096 MiB of content. With a million frames
    // claimed, the per-frame limit would allow about 65 GB, so only the limit on the whole file
    // can stop this one.
    EXPECT_LT(frames.size(), 8u << 20);
    Bytes snapshots = RzxHeader();
    const Bytes sixteen = RzxSnapshotBlock(2, "szx", 16u << 20, RzxZlib(Bytes(16u << 20, 0)));
    // Four snapshots of 16 MiB come to exactly 64 MiB and are allowed; the fifth goes over, so the
    // total has to be kept across blocks and the message names block 5.
    for (int i = 0; i < 5; ++i)
        snapshots.insert(snapshots.end(), sixteen.begin(), sixteen.end());
    // One GiB leaves ample room for 64 MiB of output but not for the 4 GiB the frames would need.
    const size_t addressSpace = size_t(1) << 30;
    EXPECT_EQ(ReasonWithin(addressSpace, frames),
              "block 1 (input recording): the file unpacks to more than 64 MiB");
    EXPECT_EQ(ReasonWithin(addressSpace, snapshots),
              "block 5 (snapshot): the file unpacks to more than 64 MiB");
}

} // namespace
