/*
 * Squeezes deltas with zlib and restores them, over one deflate and one inflate stream, each set
 * up at first use and reset on later calls. The reset drops the history, so deltas unpack in any
 * order, but the caller must keep each one's exact length.
 */
#include "spectrum/delta_packer.h"

#include <zlib.h>

#include <algorithm>

// Raw deflate: the ring knows each delta's length, so no header or checksum is needed.
struct DeltaPacker::Streams {
    z_stream deflater{};
    z_stream inflater{};
    bool deflating = false;
    bool inflating = false;
    ~Streams() {
        if (deflating) deflateEnd(&deflater);
        if (inflating) inflateEnd(&inflater);
    }
};

DeltaPacker::DeltaPacker() : streams(std::make_unique<Streams>()) {}
DeltaPacker::~DeltaPacker() = default;
// zlib's state points back at its z_stream, so the streams stay at one heap address while the
// packer moves.
DeltaPacker::DeltaPacker(DeltaPacker&&) noexcept = default;
DeltaPacker& DeltaPacker::operator=(DeltaPacker&&) noexcept = default;

size_t DeltaPacker::Pack(std::span<const uint8_t> delta, std::span<uint8_t> packed) {
    if (delta.empty()) return 0;
    z_stream& z = streams->deflater;
    if (!streams->deflating) {
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
        streams->deflating = true;
    } else if (deflateReset(&z) != Z_OK) {
        return 0;
    }
    z.next_in = const_cast<Bytef*>(delta.data());
    z.avail_in = uInt(delta.size());
    z.next_out = packed.data();
    // No more room than the delta itself: a packed form as long is of no use.
    z.avail_out = uInt(std::min(packed.size(), delta.size() - 1));
    // A one-byte delta leaves no output room and yields 0; the next call's reset clears the
    // unfinished stream.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return 0;
    return z.total_out;
}

bool DeltaPacker::Unpack(std::span<const uint8_t> packed, std::span<uint8_t> delta) {
    z_stream& z = streams->inflater;
    if (!streams->inflating) {
        if (inflateInit2(&z, -15) != Z_OK) return false;
        streams->inflating = true;
    } else if (inflateReset(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = delta.data();
    z.avail_out = uInt(delta.size());
    // Too long a result runs out of room before the stream's end; too short a one fails the length
    // test.
    return inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == delta.size();
}
