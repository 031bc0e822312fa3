/*
 * Assembles tape files in memory as plain byte vectors and hands a tape file on disk to the deck.
 * A block's contents come first, with RomBlock or RomHeader adding the flag and parity. One of the
 * TapBlock or Tzx functions then puts the id, timing and length fields in front and copies the
 * contents unchanged. Finished blocks are joined with Cat or Append: a TZX image needs TzxHeader
 * once at its front, while TAP blocks simply follow one another. Sizes are narrowed to the width
 * of their field, so callers must keep within it.
 */
#pragma once
// Tape images built byte by byte, for the tests: TAP blocks, TZX blocks, and the ROM's blocks.
#include "platform/user_file.h"
#include "snapshots/sna.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Lowest byte first: 1000 in two bytes gives 0xE8, 0x03. Bits above count bytes are dropped, and
// count must not exceed 4, since a shift by 32 or more is undefined.
inline void PutLittle(Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline void Append(Bytes& out, const Bytes& part) {
    out.insert(out.end(), part.begin(), part.end());
}

// The flag, the payload and their parity, as the ROM saves a block.
inline Bytes RomBlock(uint8_t flag, const Bytes& payload) {
    Bytes out = {flag};
    // Parity starts from the flag, so the XOR of the whole finished block is zero: flag 0xFF with
    // payload 1 ends in 0xFE.
    uint8_t parity = flag;
    for (uint8_t b : payload) {
        out.push_back(b);
        parity ^= b;
    }
    out.push_back(parity);
    return out;
}

// A 17-byte ROM header (type, 10-character name, length, two parameters) as a block.
inline Bytes RomHeader(uint8_t type, const std::string& name, uint16_t length, uint16_t param1,
                       uint16_t param2) {
    Bytes payload = {type};
    // Short names are padded with spaces and long ones cut, which keeps the payload at 1 + 10 + 6
    // = 17 bytes and the block at 19.
    for (size_t i = 0; i < 10; ++i)
        payload.push_back(i < name.size() ? uint8_t(name[i]) : ' ');
    PutLittle(payload, length, 2);
    PutLittle(payload, param1, 2);
    PutLittle(payload, param2, 2);
    return RomBlock(0x00, payload);
}

// The length counts flag and parity too: FF 01 FE becomes 03 00 FF 01 FE.
inline Bytes TapBlock(const Bytes& block) {
    Bytes out;
    PutLittle(out, uint32_t(block.size()), 2);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

inline Bytes TzxHeader() {
    return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
}

// The data must already hold its flag and parity; none is added here.
inline Bytes TzxStandard(const Bytes& data, uint16_t pauseMs = 1000) {
    Bytes out = {0x10};
    PutLittle(out, pauseMs, 2);
    PutLittle(out, uint32_t(data.size()), 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Pulse lengths are in T-states; usedBits is how many bits of the last data byte are played.
struct TurboTimings {
    uint16_t pilot = 2168, sync1 = 667, sync2 = 735, zero = 855, one = 1710, pilotPulses = 3223;
    uint8_t usedBits = 8;
    uint16_t pauseMs = 1000;
};

inline Bytes TzxTurbo(const Bytes& data, const TurboTimings& t) {
    Bytes out = {0x11};
    for (uint16_t v : {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotPulses})
        PutLittle(out, v, 2);
    out.push_back(t.usedBits);
    PutLittle(out, t.pauseMs, 2);
    // Three bytes for the length here, against two in a standard block.
    PutLittle(out, uint32_t(data.size()), 3);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes TzxTone(uint16_t pulse, uint16_t count) {
    Bytes out = {0x12};
    PutLittle(out, pulse, 2);
    PutLittle(out, count, 2);
    return out;
}

inline Bytes TzxPulses(std::initializer_list<uint16_t> pulses) {
    // The count is a single byte, so at most 255 pulses fit.
    Bytes out = {0x13, uint8_t(pulses.size())};
    for (uint16_t p : pulses)
        PutLittle(out, p, 2);
    return out;
}

inline Bytes TzxPureData(const Bytes& data, uint16_t zero, uint16_t one, uint8_t usedBits,
                         uint16_t pauseMs) {
    Bytes out = {0x14};
    PutLittle(out, zero, 2);
    PutLittle(out, one, 2);
    out.push_back(usedBits);
    PutLittle(out, pauseMs, 2);
    PutLittle(out, uint32_t(data.size()), 3);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes TzxDirect(const Bytes& samples, uint16_t tstatesPerSample, uint8_t usedBits,
                       uint16_t pauseMs) {
    Bytes out = {0x15};
    PutLittle(out, tstatesPerSample, 2);
    // The pause comes before the used bits here, the reverse of TzxPureData.
    PutLittle(out, pauseMs, 2);
    out.push_back(usedBits);
    PutLittle(out, uint32_t(samples.size()), 3);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A CSW block: sample rate, compression (1 RLE, 2 Z-RLE), pulse count, then the data as given.
inline Bytes TzxCsw(const Bytes& data, uint32_t rate, uint8_t compression, uint32_t pulses,
                    uint16_t pauseMs = 0) {
    // The body is built first because the length field counts everything after itself: 10 bytes of
    // fields plus the data.
    Bytes body;
    PutLittle(body, pauseMs, 2);
    PutLittle(body, rate, 3);
    body.push_back(compression);
    PutLittle(body, pulses, 4);
    body.insert(body.end(), data.begin(), data.end());
    Bytes out = {0x18};
    PutLittle(out, uint32_t(body.size()), 4);
    return Cat({out, body});
}

// A generalized data block from its parts after the length field: pause, pilot count, pulses
// per pilot symbol, pilot table size, data count, pulses per data symbol, data table size,
// then tables and streams as given in rest.
inline Bytes TzxGeneralized(uint16_t pauseMs, uint32_t pilotRuns, uint8_t pilotPulses,
                            uint8_t pilotTable, uint32_t dataSymbols, uint8_t dataPulses,
                            uint8_t dataTable, const Bytes& rest) {
    // As in TzxCsw, the length covers the fields too: 14 bytes plus rest.
    Bytes body;
    PutLittle(body, pauseMs, 2);
    PutLittle(body, pilotRuns, 4);
    body.push_back(pilotPulses);
    body.push_back(pilotTable);
    PutLittle(body, dataSymbols, 4);
    body.push_back(dataPulses);
    body.push_back(dataTable);
    body.insert(body.end(), rest.begin(), rest.end());
    Bytes out = {0x19};
    PutLittle(out, uint32_t(body.size()), 4);
    return Cat({out, body});
}

// A pause of 0 is a stop block: the player stops there instead of waiting.
inline Bytes TzxPause(uint16_t ms) {
    Bytes out = {0x20};
    PutLittle(out, ms, 2);
    return out;
}

// The offset counts blocks from this one, and the cast keeps its two's complement: -2 is written
// FE FF.
inline Bytes TzxRelative(uint8_t id, int16_t offset) {
    Bytes out = {id};
    PutLittle(out, uint16_t(offset), 2);
    return out;
}

// The blocks to repeat follow, closed by a lone 0x25 block.
inline Bytes TzxLoop(uint16_t repetitions) {
    Bytes out = {0x24};
    PutLittle(out, repetitions, 2);
    return out;
}

// Offsets count from the call block itself: {2, 4} in block 3 plays from blocks 5 and 7, each run
// ending at a 0x27 block.
inline Bytes TzxCall(std::initializer_list<int16_t> offsets) {
    Bytes out = {0x26};
    PutLittle(out, uint32_t(offsets.size()), 2);
    for (int16_t o : offsets)
        PutLittle(out, uint16_t(o), 2);
    return out;
}

inline Bytes TzxText(uint8_t id, const std::string& text) {
    Bytes out = {id, uint8_t(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The four bytes after the id are the length, 1, of the level byte that follows.
inline Bytes TzxLevel(uint8_t level) {
    return {0x2B, 1, 0, 0, 0, level};
}

// Into the deck as File > Open puts it.
inline bool OpenTapeFile(const std::string& path) {
    std::vector<TapeBlock> blocks;
    // A failed read returns before InsertTape is reached.
    if (!ReadTapeFile(path, blocks)) return false;
    InsertTape(std::move(blocks), FileNameOnly(path));
    return true;
}
