#pragma once
// ZX-State files put together byte by byte from the format's layout, for reading.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace szx_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Little(uint32_t value, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> 8 * i));
    return bytes;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A zlib stream as zlib's own compress() makes it.
inline Bytes Zlib(const Bytes& data) {
    Bytes out(compressBound(uLong(data.size())));
    uLongf size = uLongf(out.size());
    compress(out.data(), &size, data.data(), uLong(data.size()));
    out.resize(size);
    return out;
}

// Sixteen kilobytes that differ from page to page and from byte to byte.
inline Bytes PagePattern(int page) {
    Bytes bytes(16384);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + size_t(page) * 31 + (i >> 9));
    return bytes;
}

// A RAMP block's data: flags, page number, what follows.
inline Bytes Ramp(uint16_t flags, uint8_t page, const Bytes& stored) {
    return Cat({Little(flags, 2), {page}, stored});
}
inline Bytes RawRamp(uint8_t page, const Bytes& content) {
    return Ramp(0, page, content);
}
inline Bytes PackedRamp(uint8_t page, const Bytes& content) {
    return Ramp(1, page, Zlib(content));
}

struct SzxBlock {
    std::string id; // up to four characters, NUL-padded in the file
    Bytes data;
    std::optional<uint32_t> size; // what the header claims, when not the data's length
};

struct SzxFileBuilder {
    Bytes header;
    std::vector<SzxBlock> blocks;
    Bytes trailing;

    explicit SzxFileBuilder(uint8_t machine, uint8_t minor = 4, uint8_t flags = 0)
        : header{'Z', 'X', 'S', 'T', 1, minor, machine, flags} {}

    SzxFileBuilder& Add(std::string id, Bytes data) {
        blocks.push_back({std::move(id), std::move(data), {}});
        return *this;
    }
    SzxBlock& Find(const std::string& id, int which = 0) {
        for (SzxBlock& block : blocks)
            if (block.id == id && which-- == 0) return block;
        throw std::out_of_range(id);
    }
    Bytes Build() const {
        Bytes out = header;
        for (const SzxBlock& block : blocks) {
            std::string id = block.id;
            id.resize(4, '\0');
            out.insert(out.end(), id.begin(), id.end());
            Bytes size = Little(block.size.value_or(uint32_t(block.data.size())), 4);
            out.insert(out.end(), size.begin(), size.end());
            out.insert(out.end(), block.data.begin(), block.data.end());
        }
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
};

} // namespace szx_test
