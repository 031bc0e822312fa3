/*
 * Builds an RZX image in memory from a value. WriteRzx first checks the total size and the order
 * of snapshots, then writes the creator and the recordings, with each snapshot placed before the
 * recording it belongs to. Block bodies are assembled in a vector of fields, with snapshot data
 * and frames compressed where that helps, and wrapped with an id and a length. A value that cannot
 * be stored throws ValueFault, which WriteRzx turns into a reason; the caller's bytes change only
 * on success.
 */
#include "snapshots/rzx_file.h"
#include "snapshots/rzx_file_zlib.h"
#include "snapshots/snapshot_file.h"

#include <algorithm>

namespace {

constexpr size_t creatorNameSize = 20;
constexpr size_t extensionSize = 4;

struct ValueFault {
    std::string what;
};

[[noreturn]] void Refuse(const std::string& what) {
    throw ValueFault{what};
}

void Word(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Dword(std::vector<uint8_t>& out, uint32_t value) {
    Word(out, uint16_t(value));
    Word(out, uint16_t(value >> 16));
}

// text must not be longer than size, or the subtraction wraps; both callers check the length
// first.
void Padded(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), size - text.size(), 0);
}

// The envelope around a block's fields, its length counting the envelope itself.
void Block(std::vector<uint8_t>& out, uint8_t id, const std::vector<uint8_t>& fields) {
    out.push_back(id);
    Dword(out, uint32_t(5 + fields.size()));
    out.insert(out.end(), fields.begin(), fields.end());
}

// Packed when asked for and smaller; true when packed.
bool Pack(std::vector<uint8_t>& data, bool compress) {
    if (!compress) return false;
    std::vector<uint8_t> packed = DeflateRzxStream(data);
    // Without a packed result, or with one that saves nothing, data stays as it was and the
    // block's packed flag stays clear.
    if (packed.empty() || packed.size() >= data.size()) return false;
    data = std::move(packed);
    return true;
}

void Creator(std::vector<uint8_t>& out, const RzxCreator& creator) {
    if (creator.name.size() > creatorNameSize)
        Refuse("the creator's name is longer than 20 characters");
    std::vector<uint8_t> fields;
    Padded(fields, creator.name, creatorNameSize);
    Word(fields, creator.major);
    Word(fields, creator.minor);
    fields.insert(fields.end(), creator.custom.begin(), creator.custom.end());
    Block(out, 0x10, fields);
}

void Snapshot(std::vector<uint8_t>& out, const RzxSnapshot& snapshot, const std::string& name,
              bool compress) {
    if (snapshot.extension.size() > extensionSize)
        Refuse(name + "'s extension is longer than 4 characters");
    if (snapshot.bytes.size() > snapshotMaxFileSize)
        Refuse(name + " is larger than " + std::to_string(snapshotMaxFileSize >> 20) + " MiB");
    // Pack may replace its argument, so it works on a copy: the size field below needs the
    // unpacked length.
    std::vector<uint8_t> data = snapshot.bytes;
    const bool packed = Pack(data, compress);
    std::vector<uint8_t> fields;
    Dword(fields, (snapshot.external ? 1 : 0) | (packed ? 2 : 0));
    Padded(fields, snapshot.extension, extensionSize);
    Dword(fields, uint32_t(snapshot.bytes.size()));
    fields.insert(fields.end(), data.begin(), data.end());
    Block(out, 0x30, fields);
}

void Recording(std::vector<uint8_t>& out, const RzxRecording& recording, const std::string& name,
               bool compress) {
    std::vector<uint8_t> frames;
    for (size_t i = 0; i < recording.frames.size(); ++i) {
        const RzxFrame& frame = recording.frames[i];
        const std::string frameName = name + "'s frame " + std::to_string(i + 1);
        // A count of 65535 would be read back as the mark of a repeat.
        if (frame.inputCount > rzxLargestFrameInputs)
            Refuse(frameName + " has more than " + std::to_string(rzxLargestFrameInputs) +
                   " port reads");
        // Tested before Inputs(i), whose subspan needs a start and count that lie within inputs.
        // The frame before was tested on the previous pass, so Inputs(i - 1) is usable below.
        if (size_t(frame.inputStart) + frame.inputCount > recording.inputs.size())
            Refuse(frameName + "'s port reads lie outside the recording's values");
        const auto values = recording.Inputs(i);
        Word(frames, frame.fetchCount);
        // Never as a first frame, which has nothing to repeat.
        if (frame.repeated && i > 0 && std::ranges::equal(values, recording.Inputs(i - 1))) {
            Word(frames, 0xFFFF);
            continue;
        }
        // A frame marked as a repeat lands here too when its values differ from the previous
        // frame's, and is written in full.
        Word(frames, frame.inputCount);
        frames.insert(frames.end(), values.begin(), values.end());
    }
    const bool packed = Pack(frames, compress);
    std::vector<uint8_t> fields;
    Dword(fields, uint32_t(recording.frames.size()));
    fields.push_back(0); // reserved
    Dword(fields, recording.tstates);
    Dword(fields, (recording.isProtected ? 1 : 0) | (packed ? 2 : 0));
    fields.insert(fields.end(), frames.begin(), frames.end());
    Block(out, 0x80, fields);
}

// Whatever the reader would refuse as too large to unpack.
void RequireReadable(const RzxFile& file) {
    // The sizes are the uncompressed ones, as the reader charges them: two frames with 3 values
    // between them cost 2 * 4 + 3 = 11 bytes.
    size_t unpacked = 0;
    for (const RzxSnapshot& snapshot : file.snapshots)
        unpacked += snapshot.bytes.size();
    for (const RzxRecording& recording : file.recordings)
        unpacked += recording.frames.size() * 4 + recording.inputs.size();
    if (unpacked > rzxLargestUnpackedSize)
        Refuse("the recording unpacks to more than " +
               std::to_string(rzxLargestUnpackedSize >> 20) + " MiB");
    // The writer's cursor moves forward only: with recordingsBefore of 1 and then 0, the second
    // snapshot would never be written.
    for (size_t i = 0; i < file.snapshots.size(); ++i) {
        const size_t before = file.snapshots[i].recordingsBefore;
        if (before > file.recordings.size() ||
            (i > 0 && before < file.snapshots[i - 1].recordingsBefore))
            Refuse("snapshot " + std::to_string(i + 1) + " is out of order with the recordings");
    }
}

} // namespace

bool WriteRzx(const RzxFile& file, std::vector<uint8_t>& bytes, std::string& reason,
              bool compress) {
    // The ten header bytes; the zero flags in the last four say that no signature follows.
    std::vector<uint8_t> out = {'R', 'Z', 'X', '!', 0, 13, 0, 0, 0, 0};
    try {
        RequireReadable(file);
        if (file.creator) Creator(out, *file.creator);
        // The cursor is shared by the calls below, so several snapshots at one place go out in
        // their order.
        size_t snapshot = 0;
        auto snapshotsBefore = [&](size_t recording) {
            for (; snapshot < file.snapshots.size() &&
                   file.snapshots[snapshot].recordingsBefore == recording;
                 ++snapshot)
                Snapshot(out, file.snapshots[snapshot], "snapshot " + std::to_string(snapshot + 1),
                         compress);
        };
        for (size_t i = 0; i < file.recordings.size(); ++i) {
            snapshotsBefore(i);
            Recording(out, file.recordings[i], "recording " + std::to_string(i + 1), compress);
        }
        // Snapshots after the last recording: with two recordings, those whose recordingsBefore is
        // 2.
        snapshotsBefore(file.recordings.size());
    } catch (const ValueFault& fault) {
        reason = fault.what;
        return false;
    }
    bytes = std::move(out);
    return true;
}
