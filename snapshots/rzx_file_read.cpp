/*
 * Parses an RZX image into a value, checking sizes before it reads or allocates. ReadRzx walks the
 * blocks, each a 5-byte envelope and its fields, and hands them to RzxReader, which decodes or
 * counts them into a local RzxFile in file order. A fault inside a block is thrown as BlockFault
 * and caught in ReadRzx, which adds the block's number and name. A running total of unpacked bytes
 * is shared by snapshots and recordings, so the limit covers the file as a whole. The caller's
 * value is replaced after the last block has passed.
 */
#include "snapshots/byte_reader.h"
#include "snapshots/rzx_file.h"
#include "snapshots/rzx_file_zlib.h"
#include "snapshots/snapshot_file.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint8_t rzxSignature[] = {'R', 'Z', 'X', '!'};
constexpr size_t headerSize = 10;
// One id byte and a four-byte length, which counts these five bytes too.
constexpr size_t envelopeSize = 5;
constexpr size_t creatorSize = 29;
// The envelope's 5 bytes, then flags, extension and size at 4 bytes apiece.
constexpr size_t snapshotHeaderSize = 17;
// 5 for the envelope, 4 for the frame count, 1 reserved, 4 for the T-states and 4 for the flags.
constexpr size_t recordingHeaderSize = 18;
constexpr size_t frameHeaderSize = 4;
constexpr uint16_t repeatedFrame = 0xFFFF;

// What is wrong with a block, thrown to the reader's top, which names the block.
struct BlockFault {
    std::string what;
};

[[noreturn]] void Refuse(const std::string& what) {
    throw BlockFault{what};
}

uint32_t Dword(ByteReader& reader) {
    const uint32_t low = reader.Word();
    return low | uint32_t(reader.Word()) << 16;
}

// A NUL-padded text field, up to its first NUL.
std::string Text(std::span<const uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

std::string BlockName(uint8_t id) {
    switch (id) {
    case 0x10: return "creator information";
    case 0x20: return "security information";
    case 0x21: return "security signature";
    case 0x30: return "snapshot";
    case 0x80: return "input recording";
    default: {
        static const char digits[] = "0123456789ABCDEF";
        return std::string("unknown, id 0x") + digits[id >> 4] + digits[id & 15];
    }
    }
}

// The fixed fields are read without asking Has(), so this check comes before a ByteReader is made
// for the block.
void RequireBody(std::span<const uint8_t> block, size_t header) {
    if (block.size() < header)
        Refuse("its length " + std::to_string(block.size()) + " is less than its " +
               std::to_string(header) + "-byte header");
}

class RzxReader {
  public:
    explicit RzxReader(RzxFile& file) : file(file) {}

    void Block(uint8_t id, std::span<const uint8_t> block) {
        switch (id) {
        case 0x10: Creator(block); break;
        case 0x20:
        case 0x21: ++file.securityBlocks; break;
        case 0x30: Snapshot(block); break;
        case 0x80: Recording(block); break;
        default: ++file.unknownBlocks; break;
        }
    }

  private:
    RzxFile& file;
    size_t unpacked = 0; // counted against rzxLargestUnpackedSize

    [[noreturn]] static void RefuseTooLarge() {
        Refuse("the file unpacks to more than " + std::to_string(rzxLargestUnpackedSize >> 20) +
               " MiB");
    }
    // unpacked never passes the limit, because it grows here after the test; so Budget() cannot
    // wrap below zero.
    void Spend(size_t bytes) {
        if (bytes > Budget()) RefuseTooLarge();
        unpacked += bytes;
    }
    size_t Budget() const { return rzxLargestUnpackedSize - unpacked; }

    void Creator(std::span<const uint8_t> block) {
        RequireBody(block, creatorSize);
        // Display only: a second creator block changes nothing.
        if (file.creator) return;
        ByteReader reader(block.subspan(envelopeSize));
        RzxCreator creator;
        creator.name = Text(reader.Take(20));
        creator.major = reader.Word();
        creator.minor = reader.Word();
        // What is left after the 24 bytes of fixed fields is the custom data, possibly empty.
        const auto custom = reader.Take(reader.Remaining());
        creator.custom.assign(custom.begin(), custom.end());
        file.creator = std::move(creator);
    }

    void Snapshot(std::span<const uint8_t> block) {
        RequireBody(block, snapshotHeaderSize);
        ByteReader reader(block.subspan(envelopeSize));
        const uint32_t flags = Dword(reader);
        RzxSnapshot snapshot;
        snapshot.external = flags & 1;
        snapshot.extension = Text(reader.Take(4));
        for (char& c : snapshot.extension)
            c = char(std::tolower(uint8_t(c)));
        const uint32_t size = Dword(reader);
        const auto data = reader.Take(reader.Remaining());
        // The claimed size is tested and charged before unpacking, so a false claim is refused
        // before memory is taken for it.
        if (size > snapshotMaxFileSize)
            Refuse("it claims a snapshot of " + std::to_string(size) + " bytes, more than " +
                   std::to_string(snapshotMaxFileSize >> 20) + " MiB");
        Spend(size);
        if (flags & 2) {
            // size is also passed as the unpacking limit; a stream that stops short of it is
            // caught by the comparison below.
            const RzxInflateFault fault = InflateRzxStream(data, size, snapshot.bytes);
            if (!fault.what.empty()) Refuse("its compressed snapshot " + fault.what);
            if (snapshot.bytes.size() != size)
                Refuse("its compressed snapshot unpacks to " +
                       std::to_string(snapshot.bytes.size()) + " bytes, not the " +
                       std::to_string(size) + " it claims");
        } else {
            if (data.size() != size)
                Refuse("it holds " + std::to_string(data.size()) + " bytes of snapshot, not the " +
                       std::to_string(size) + " it claims");
            snapshot.bytes.assign(data.begin(), data.end());
        }
        // recordings holds the blocks read so far, so this is the index of the next recording: a
        // snapshot after two recordings gets 2.
        snapshot.recordingsBefore = file.recordings.size();
        file.snapshots.push_back(std::move(snapshot));
    }

    void Recording(std::span<const uint8_t> block) {
        RequireBody(block, recordingHeaderSize);
        ByteReader reader(block.subspan(envelopeSize));
        const uint32_t frameCount = Dword(reader);
        reader.Skip(1); // reserved
        RzxRecording recording;
        recording.tstates = Dword(reader);
        const uint32_t flags = Dword(reader);
        recording.isProtected = flags & 1;
        std::span<const uint8_t> data = reader.Take(reader.Remaining());
        std::vector<uint8_t> unpackedFrames;
        if (flags & 2) {
            // The unpacked size is not stored: no more than the frames could hold.
            const uint64_t fullest =
                uint64_t(frameCount) * (frameHeaderSize + rzxLargestFrameInputs);
            // Two frames can hold at most 2 * (4 + 65534) = 131076 bytes; a smaller remaining
            // budget lowers the limit. The product is 64-bit because the count may be near 2^32.
            const size_t largest = size_t(std::min<uint64_t>(fullest, Budget()));
            const RzxInflateFault fault = InflateRzxStream(data, largest, unpackedFrames);
            // An overflow below what the frames could hold means the budget was the limit, so the
            // whole file is blamed; otherwise the stream's own fault is reported.
            if (fault.overflowed && largest < fullest) RefuseTooLarge();
            if (!fault.what.empty()) Refuse("its compressed frames " + fault.what);
            // data now views unpackedFrames, which is declared outside this branch so that it
            // lives until Frames has read it.
            data = unpackedFrames;
        }
        // Charged here for both forms, because a packed block's size is known only after
        // unpacking.
        Spend(data.size());
        try {
            Frames(data, frameCount, recording);
        } catch (const BlockFault& fault) {
            // A protected recording that happens to parse is kept as it stands; one that does not
            // has the encryption named in its fault.
            if (!recording.isProtected) throw;
            Refuse(fault.what + " (its frames are protected: encrypted with an unpublished key)");
        }
        file.recordings.push_back(std::move(recording));
    }

    static void Frames(std::span<const uint8_t> data, uint32_t frameCount,
                       RzxRecording& recording) {
        ByteReader reader(data);
        // No more frames than the data could hold, whatever the count claims.
        recording.frames.reserve(std::min<size_t>(frameCount, data.size() / frameHeaderSize));
        for (uint32_t i = 0; i < frameCount; ++i) {
            if (!reader.Has(frameHeaderSize))
                Refuse("its frames end inside frame " + std::to_string(i + 1) + " of " +
                       std::to_string(frameCount));
            RzxFrame frame;
            frame.fetchCount = reader.Word();
            const uint16_t count = reader.Word();
            if (count == repeatedFrame) {
                // A repeat as the first frame has nothing to repeat: no values.
                if (i > 0) {
                    // last is a reference into frames and is read before the push_back below,
                    // which could move the elements. It may itself be a repeat, so a run of
                    // repeats carries the same start and count along.
                    const RzxFrame& last = recording.frames.back();
                    frame.repeated = true;
                    frame.inputStart = last.inputStart;
                    frame.inputCount = last.inputCount;
                } else {
                    frame.inputStart = uint32_t(recording.inputs.size());
                }
            } else {
                // Checked before Take, which does not check: a count of 10 with 8 bytes left is
                // refused.
                if (!reader.Has(count))
                    Refuse("its frames end inside frame " + std::to_string(i + 1) + " of " +
                           std::to_string(frameCount) + ", which holds " + std::to_string(count) +
                           " port reads");
                frame.inputStart = uint32_t(recording.inputs.size());
                frame.inputCount = count;
                const auto values = reader.Take(count);
                recording.inputs.insert(recording.inputs.end(), values.begin(), values.end());
            }
            recording.frames.push_back(frame);
        }
        // Leftover bytes mean the count and the data disagree, so the block is refused rather than
        // cut.
        if (reader.Remaining() > 0)
            Refuse(std::to_string(reader.Remaining()) + " bytes follow its " +
                   std::to_string(frameCount) + " frames");
    }
};

} // namespace

bool ReadRzx(std::span<const uint8_t> bytes, RzxFile& file, std::string& reason) {
    if (bytes.size() < sizeof rzxSignature ||
        !std::equal(std::begin(rzxSignature), std::end(rzxSignature), bytes.begin())) {
        reason = "it is not an RZX file";
        return false;
    }
    if (bytes.size() < headerSize) {
        reason = "its header is cut short";
        return false;
    }
    // The flags fill the last four of the ten header bytes; bytes 4 and 5 are passed over.
    ByteReader header(bytes.subspan(6));
    RzxFile read;
    read.signedFile = Dword(header) & 1;
    RzxReader reader(read);
    size_t at = headerSize;
    for (int number = 1; at < bytes.size(); ++number) {
        const std::string name = "block " + std::to_string(number);
        // at never passes the end, since each length is checked below, so this subtraction cannot
        // wrap.
        if (bytes.size() - at < envelopeSize) {
            reason = name + ": the file ends inside its header";
            return false;
        }
        const uint8_t id = bytes[at];
        ByteReader envelope(bytes.subspan(at + 1));
        const uint32_t length = Dword(envelope);
        const std::string named = name + " (" + BlockName(id) + "): ";
        // Besides being malformed, a length of 0 would leave at where it is and the loop would not
        // end.
        if (length < envelopeSize) {
            reason =
                named + "its length " + std::to_string(length) + " is less than its 5-byte header";
            return false;
        }
        if (length > bytes.size() - at) {
            reason = named + "its length " + std::to_string(length) +
                     " runs past the end of the file (" + std::to_string(bytes.size() - at) +
                     " bytes left)";
            return false;
        }
        try {
            reader.Block(id, bytes.subspan(at, length));
        } catch (const BlockFault& fault) {
            reason = named + fault.what;
            return false;
        }
        at += length;
    }
    file = std::move(read);
    return true;
}
