/*
 * Unpacks and packs zlib streams held in memory. Unpacking grows the output by at most 1 MiB per
 * pass until the stream ends, fails or reaches the caller's bound, and then turns zlib's last
 * result into the wording of the fault. The output may hold partial data after a fault.
 */
#include "snapshots/rzx_file_zlib.h"

#include <zlib.h>

#include <algorithm>

namespace {
constexpr size_t inflateStep = 1u << 20;
}

RzxInflateFault InflateRzxStream(std::span<const uint8_t> packed, size_t largest,
                                 std::vector<uint8_t>& out) {
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {"cannot be unpacked (zlib would not start)"};
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    bool overflow = false;
    while (result == Z_OK) {
        // With largest 0 this is taken on the first pass, so an empty stream still unpacks.
        if (out.size() == largest) {
            // Full: the stream may still end here without a further byte.
            uint8_t probe;
            stream.next_out = &probe;
            stream.avail_out = 1;
            result = inflate(&stream, Z_FINISH);
            overflow = stream.avail_out == 0;
            break;
        }
        const size_t had = out.size();
        // With a bound of 1572864 bytes the passes offer 1048576 and then 524288.
        const size_t step = std::min(largest - had, inflateStep);
        out.resize(had + step);
        stream.next_out = out.data() + had;
        stream.avail_out = uInt(step);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + step - stream.avail_out);
        // No input is left to make progress with, so the stream is cut short; growing again would
        // loop forever.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
        if (result == Z_BUF_ERROR) result = Z_OK; // no room was the only trouble
    }
    const std::string message = stream.msg ? stream.msg : "";
    const size_t left = stream.avail_in;
    inflateEnd(&stream);
    if (overflow) return {"unpacks to more than " + std::to_string(largest) + " bytes", true};
    if (result == Z_STREAM_END) {
        if (left > 0) return {"is followed by " + std::to_string(left) + " stray bytes"};
        return {};
    }
    if (result == Z_OK || result == Z_BUF_ERROR) return {"is cut short"};
    if (result == Z_MEM_ERROR) return {"cannot be unpacked (out of memory)"};
    return {"is damaged (zlib: " + (message.empty() ? "error " + std::to_string(result) : message) +
            ")"};
}

std::vector<uint8_t> DeflateRzxStream(std::span<const uint8_t> bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> packed(size);
    // An empty result means failure, because even empty input packs to a non-empty stream.
    if (compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return {};
    packed.resize(size);
    return packed;
}
