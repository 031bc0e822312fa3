#pragma once
// RZX files put together byte by byte from the format's layout, for reading: the header, the
// block envelope, each block's fields, frame records, and zlib streams made by zlib itself.
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutRzxLittle(Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes RzxCat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes RzxHeader(uint8_t minor = 13, uint32_t flags = 0) {
    Bytes out = {'R', 'Z', 'X', '!', 0, minor};
    PutRzxLittle(out, flags, 4);
    return out;
}

// Id, then a length that counts its own five bytes.
inline Bytes RzxEnvelope(uint8_t id, const Bytes& fields) {
    Bytes out = {id};
    PutRzxLittle(out, uint32_t(fields.size() + 5), 4);
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

inline Bytes RzxCreatorBlock(const std::string& name, uint16_t major, uint16_t minor,
                             const Bytes& custom = {}) {
    Bytes fields(name.begin(), name.end());
    fields.resize(20, 0);
    PutRzxLittle(fields, major, 2);
    PutRzxLittle(fields, minor, 2);
    fields.insert(fields.end(), custom.begin(), custom.end());
    return RzxEnvelope(0x10, fields);
}

// flags bit 0: an external descriptor, bit 1: zlib. size is the unpacked length.
inline Bytes RzxSnapshotBlock(uint32_t flags, const std::string& extension, uint32_t size,
                              const Bytes& data) {
    Bytes fields;
    PutRzxLittle(fields, flags, 4);
    Bytes ext(extension.begin(), extension.end());
    ext.resize(4, 0);
    fields.insert(fields.end(), ext.begin(), ext.end());
    PutRzxLittle(fields, size, 4);
    fields.insert(fields.end(), data.begin(), data.end());
    return RzxEnvelope(0x30, fields);
}

// flags bit 0: protected, bit 1: zlib.
inline Bytes RzxRecordingBlock(uint32_t frames, uint32_t tstates, uint32_t flags,
                               const Bytes& data) {
    Bytes fields;
    PutRzxLittle(fields, frames, 4);
    fields.push_back(0);
    PutRzxLittle(fields, tstates, 4);
    PutRzxLittle(fields, flags, 4);
    fields.insert(fields.end(), data.begin(), data.end());
    return RzxEnvelope(0x80, fields);
}

// A frame record; inCount 0xFFFF repeats the previous frame and stores no values.
inline Bytes RzxFrameRecord(uint16_t fetches, uint16_t inCount, const Bytes& values = {}) {
    Bytes out;
    PutRzxLittle(out, fetches, 2);
    PutRzxLittle(out, inCount, 2);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

inline Bytes RzxZlib(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes packed(size);
    compress(packed.data(), &size, data.data(), uLong(data.size()));
    packed.resize(size);
    return packed;
}
