#pragma once
// RZX input recordings as a plain value: the embedded snapshots and, per input-recording block,
// each frame's count of opcode fetches and the bytes its port reads returned. Reading checks
// the whole file before it hands anything back; nothing here knows the machine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Everything one file may unpack to, snapshots and frames together. An hour of play takes a few
// megabytes; the bound keeps a small, highly compressed file from filling memory.
inline constexpr size_t rzxLargestUnpackedSize = 64u << 20;
// A frame stores at most this many port reads: 0xFFFF marks a repeated frame.
inline constexpr size_t rzxLargestFrameInputs = 0xFFFE;

struct RzxCreator {
    std::string name; // up to 20 characters
    uint16_t major = 0;
    uint16_t minor = 0;
    std::vector<uint8_t> custom;
    bool operator==(const RzxCreator&) const = default;
};

struct RzxSnapshot {
    std::string extension; // lower case: "szx", "z80", "sna", ...
    // A reference to a snapshot kept outside the file (a checksum and a file name) rather than
    // the snapshot itself; bytes then hold that reference as stored.
    bool external = false;
    std::vector<uint8_t> bytes; // the snapshot file, unpacked
    // Input-recording blocks before it in the file: it sets up the machine for
    // recordings[recordingsBefore] unless another snapshot follows it first.
    size_t recordingsBefore = 0;
    bool operator==(const RzxSnapshot&) const = default;
};

struct RzxFrame {
    uint16_t fetchCount = 0; // opcode fetches from the frame's start to its interrupt
    // Stored as "the same port reads as the previous frame"; inputStart and inputCount then
    // repeat the previous frame's.
    bool repeated = false;
    uint32_t inputStart = 0; // this frame's values are RzxRecording::inputs[inputStart ...]
    uint16_t inputCount = 0;
    bool operator==(const RzxFrame&) const = default;
};

struct RzxRecording {
    uint32_t tstates = 0; // the block's start in the video frame, T-states since the interrupt
    // Frames encrypted with a key the format does not publish; they are read as stored.
    bool isProtected = false;
    std::vector<RzxFrame> frames;
    std::vector<uint8_t> inputs; // the values of every frame that is not a repeat, in order

    std::span<const uint8_t> Inputs(size_t frame) const {
        return std::span(inputs).subspan(frames[frame].inputStart, frames[frame].inputCount);
    }
    bool operator==(const RzxRecording&) const = default;
};

struct RzxFile {
    std::optional<RzxCreator> creator;
    std::vector<RzxSnapshot> snapshots;   // in file order
    std::vector<RzxRecording> recordings; // in file order
    bool signedFile = false;              // the header says a signature follows
    int securityBlocks = 0;               // security information and signature, not checked
    int unknownBlocks = 0;                // skipped by their length
    bool operator==(const RzxFile&) const = default;
};

// The whole file or nothing: on failure file is untouched and reason names the block and its
// fault ("block 3 (input recording): its frames end inside frame 7 of 10").
bool ReadRzx(std::span<const uint8_t> bytes, RzxFile& file, std::string& reason);

// Frames and embedded snapshots zlib-compressed when compress is set and that is smaller.
// Security blocks are not written, the header's signed flag is left clear, and an unknown block
// noted when read is not kept. False, with reason, for a value no file can hold.
bool WriteRzx(const RzxFile& file, std::vector<uint8_t>& bytes, std::string& reason,
              bool compress = true);

// Appends a frame as a recorder sees it, stored as a repeat when its values equal the previous
// frame's (a first frame, or one without port reads, never is). inputs holds at most
// rzxLargestFrameInputs values.
void AddRzxFrame(RzxRecording& recording, uint16_t fetchCount, std::span<const uint8_t> inputs);

// The snapshot to load before playing recordings[recording]; none when it carries on from the
// previous recording's end (or, for the first, from the machine as it is).
const RzxSnapshot* RzxSnapshotBefore(const RzxFile& file, size_t recording);
