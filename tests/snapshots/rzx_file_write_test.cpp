/*
 * Checks WriteRzx in three ways: against known bytes, by reading its output back with ReadRzx, and
 * by giving it values the format cannot express. WorkedExample and EveryKindOfContent build the
 * files in memory, adding frames through AddRzxFrame, which decides what becomes a repeat. The
 * refusal cases each spoil one thing in a fresh EveryKindOfContent, so its layout and the numbers
 * in the expected messages go together.
 */
#include "rzx_file_builder.h"

#include "snapshots/rzx_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// For files that must be writable; a refusal fails the test and shows the reason.
Bytes Write(const RzxFile& file, bool compress) {
    Bytes bytes;
    std::string reason;
    EXPECT_TRUE(WriteRzx(file, bytes, reason, compress)) << reason;
    return bytes;
}

RzxFile WorkedExample() {
    RzxFile file;
    file.creator = RzxCreator{"MyRecorder", 1, 2, {}};
    RzxRecording recording;
    recording.tstates = 1234;
    AddRzxFrame(recording, 3500, Bytes{0xBF, 0xFF});
    // The same values as the frame before, so this is stored as a repeat: the expected bytes have
    // the count FF FF and no values.
    AddRzxFrame(recording, 3498, Bytes{0xBF, 0xFF});
    AddRzxFrame(recording, 3600, Bytes{});
    file.recordings.push_back(recording);
    return file;
}

TEST(RzxWrite, TheWorkedExampleComesOutByteForByte) {
    const Bytes header = {0x52, 0x5A, 0x58, 0x21, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00};
    const Bytes creator = {0x10, 0x1D, 0x00, 0x00, 0x00, 0x4D, 0x79, 0x52, 0x65, 0x63,
                           0x6F, 0x72, 0x64, 0x65, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00};
    const Bytes recording = {0x80, 0x20, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xD2,
                             0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAC, 0x0D, 0x02, 0x00,
                             0xBF, 0xFF, 0xAA, 0x0D, 0xFF, 0xFF, 0x10, 0x0E, 0x00, 0x00};
    // Fourteen bytes of frames pack to more than that, so they are stored as they are.
    EXPECT_EQ(Write(WorkedExample(), true), RzxCat({header, creator, recording}));

    RzxFile withSnapshot = WorkedExample();
    Bytes sna(49179);
    for (size_t i = 0; i < sna.size(); ++i)
        sna[i] = uint8_t(i * 7);
    // With no recordings before it, the snapshot must come out between the creator and the
    // recording, although it was added last.
    withSnapshot.snapshots.push_back(RzxSnapshot{"sna", false, sna, 0});
    const Bytes snapshotHeader = {0x30, 0x2C, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x73, 0x6E, 0x61, 0x00, 0x1B, 0xC0, 0x00, 0x00};
    // Compression is off because this pattern would pack well, and the expected block holds the
    // bytes as they are.
    EXPECT_EQ(Write(withSnapshot, false),
              RzxCat({header, creator, snapshotHeader, sna, recording}));
}

// Bookmarks: a snapshot before the first recording, one between recordings, one after the last;
// frames of every kind, the fullest a frame may be, and an empty recording.
RzxFile EveryKindOfContent() {
    // A fixed seed gives the same file on every call and every run.
    std::mt19937 random(21);
    RzxFile file;
    // The name fills all 20 characters, leaving no zero padding to mark its end, and 65535 is the
    // largest 16-bit minor version.
    file.creator = RzxCreator{"Twenty characters!!!", 3, 65535, {9, 8, 7}};
    Bytes szx(3000, 0);
    // Two bytes in three stay zero, so this snapshot compresses, while the random noise below does
    // not.
    for (size_t i = 0; i < szx.size(); i += 3)
        szx[i] = uint8_t(random());
    Bytes noise(500);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    file.snapshots = {{"szx", false, szx, 0},
                      {"z80", false, noise, 1},
                      {"z80", true, {1, 2, 3, 4, 'a', '.', 'z', '8', '0', 0}, 1},
                      {"sna", false, {}, 3}};
    RzxRecording first;
    first.tstates = 69887;
    AddRzxFrame(first, 0, Bytes{});
    AddRzxFrame(first, 0, Bytes{});
    for (int i = 0; i < 400; ++i) {
        // Keyboard reads repeating for a while, then a key goes down.
        const uint8_t key = i < 200 ? 0xFF : 0xFE;
        AddRzxFrame(first, uint16_t(17000 + i), Bytes(8, key));
    }
    // The fullest frame, then the same values again, so that a repeat of the largest size is
    // covered too.
    AddRzxFrame(first, 65535, Bytes(rzxLargestFrameInputs, 0x5A));
    AddRzxFrame(first, 1, Bytes(rzxLargestFrameInputs, 0x5A));
    RzxRecording second;
    second.isProtected = true;
    AddRzxFrame(second, 10, noise);
    file.recordings = {first, second, RzxRecording{}};
    return file;
}

TEST(RzxWrite, WhatIsWrittenReadsBackTheSame) {
    const RzxFile file = EveryKindOfContent();
    // Repeats as a recorder stores them: never first, never for a frame without port reads.
    const std::vector<RzxFrame>& frames = file.recordings[0].frames;
    // Frames 0 and 1 have no port reads. Frame 2 is the first keyboard read and frame 3 repeats
    // it; frame 202 is where the key changes, after 200 equal frames; frame 403 repeats the
    // fullest one.
    EXPECT_FALSE(frames[1].repeated);
    EXPECT_FALSE(frames[2].repeated);
    EXPECT_TRUE(frames[3].repeated);
    EXPECT_FALSE(frames[202].repeated);
    EXPECT_TRUE(frames[403].repeated);
    // Two sets of 8 keyboard values and one full frame; the repeats add nothing.
    EXPECT_EQ(file.recordings[0].inputs.size(), 16 + rzxLargestFrameInputs);

    std::vector<size_t> sizes;
    for (bool compress : {false, true}) {
        const Bytes bytes = Write(file, compress);
        RzxFile read;
        std::string reason;
        ASSERT_TRUE(ReadRzx(bytes, read, reason)) << reason;
        EXPECT_EQ(read, file) << (compress ? "compressed" : "stored");
        sizes.push_back(bytes.size());
    }
    // The full frame of one repeated value makes up most of the stored size and packs to very
    // little, so a tenfold gain shows that compression was really used.
    EXPECT_LT(sizes[1] * 10, sizes[0]);
}

TEST(RzxWrite, AValueNoFileCanHoldIsRefused) {
    struct Case {
        const char* what;
        // Changes a fresh, valid file in place, so the spoiled value is the one reason to refuse
        // it.
        std::function<void(RzxFile&)> spoil;
        std::string reason;
    };
    // Snapshot 3 with 0 recordings before it would follow snapshot 2, which has 1. There are three
    // recordings, so 3 is the highest place and 4 is refused. Recording 2 holds 500 values for one
    // frame of 500, so starting at 1 runs one past the end.
    const std::vector<Case> cases = {
        {"long name", [](RzxFile& f) { f.creator->name = "Twenty-one characters"; },
         "the creator's name is longer than 20 characters"},
        {"long extension", [](RzxFile& f) { f.snapshots[1].extension = "szx2x"; },
         "snapshot 2's extension is longer than 4 characters"},
        {"snapshot out of order", [](RzxFile& f) { f.snapshots[2].recordingsBefore = 0; },
         "snapshot 3 is out of order with the recordings"},
        {"snapshot after every recording", [](RzxFile& f) { f.snapshots[1].recordingsBefore = 4; },
         "snapshot 2 is out of order with the recordings"},
        {"values outside", [](RzxFile& f) { f.recordings[1].frames[0].inputStart = 1; },
         "recording 2's frame 1's port reads lie outside the recording's values"},
        {"too many values",
         [](RzxFile& f) {
             RzxRecording& r = f.recordings[2];
             // Enough values are supplied that the frame lies inside them and only its count is
             // wrong: 0xFFFF would read back as a repeat.
             r.inputs.resize(0xFFFF);
             r.frames.push_back(RzxFrame{.inputCount = 0xFFFF});
         },
         "recording 3's frame 1 has more than 65534 port reads"},
    };
    for (const Case& c : cases) {
        RzxFile file = EveryKindOfContent();
        c.spoil(file);
        // Bytes already in the output must survive a refused write.
        Bytes bytes = {1, 2, 3};
        std::string reason;
        EXPECT_FALSE(WriteRzx(file, bytes, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(bytes, Bytes({1, 2, 3})) << c.what;
    }
}

} // namespace
