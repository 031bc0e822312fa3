/*
 * Supplies test input together with the answer expected from it. The builders frame a payload with
 * a four-letter tag and a little-endian length, and their results are joined into a file with Cat.
 * PzxSignal walks such a file block by block, decodes the pulse, data and pause blocks, and passes
 * each pulse through AddHold into one list of holds. It follows lengths and counts as they stand,
 * so it needs well-formed files.
 */
#pragma once
// PZX files built byte by byte from the format's description, and the format's own player
// algorithm as a reference for the signal a PZX file gives: each block sets its starting level,
// and the level flips after every pulse, of any length.
#include "tape_builder.h"
#include "tape_signal.h"

#include <cstring>
#include <string>
#include <vector>

inline Bytes PzxBlock(const char* tag, const Bytes& data) {
    Bytes out(tag, tag + 4);
    PutLittle(out, uint32_t(data.size()), 4);
    Append(out, data);
    return out;
}

inline Bytes PzxHeader(const std::string& info = "", uint8_t major = 1, uint8_t minor = 0) {
    Bytes data = {major, minor};
    data.insert(data.end(), info.begin(), info.end());
    return PzxBlock("PZXT", data);
}

// The words go in as given, so the caller does the encoding: {0x8003, 300} is three pulses of 300,
// and {0x8001, 0x8001, 0x86A0} is one pulse of 100000.
inline Bytes PzxPulses(std::initializer_list<uint16_t> words) {
    Bytes data;
    for (uint16_t word : words)
        PutLittle(data, word, 2);
    return PzxBlock("PULS", data);
}

inline Bytes PzxData(uint32_t bits, bool level, uint16_t tail, const std::vector<uint16_t>& zero,
                     const std::vector<uint16_t>& one, const Bytes& bytes) {
    Bytes data;
    PutLittle(data, bits | (level ? 0x80000000u : 0), 4);
    PutLittle(data, tail, 2);
    data.push_back(uint8_t(zero.size()));
    data.push_back(uint8_t(one.size()));
    for (uint16_t pulse : zero)
        PutLittle(data, pulse, 2);
    for (uint16_t pulse : one)
        PutLittle(data, pulse, 2);
    Append(data, bytes);
    return PzxBlock("DATA", data);
}

inline Bytes PzxPause(uint32_t tstates, bool level) {
    Bytes data;
    PutLittle(data, tstates | (level ? 0x80000000u : 0), 4);
    return PzxBlock("PAUS", data);
}

// A ROM block as the format's description converts one: pilot and syncs, data of the ROM's
// pulses from the high level with the 945 T-state tail, then a second of low level.
inline Bytes PzxRomBlock(const Bytes& block) {
    // Both counts are odd, so with the two syncs the number of pulses is odd too: starting low
    // they end low, and the data can follow on from the high level.
    const uint16_t count = block[0] < 128 ? 8063 : 3223;
    return Cat({PzxPulses({uint16_t(0x8000 | count), 2168, 667, 735}),
                PzxData(uint32_t(block.size() * 8), true, 945, {855, 855}, {1710, 1710}, block),
                PzxPause(3500000, false)});
}

inline std::vector<Hold> PzxSignal(const Bytes& file) {
    std::vector<Hold> holds;
    auto word = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8); };
    auto longWord = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    for (size_t at = 0; at + 8 <= file.size();) {
        const std::string tag(file.begin() + std::ptrdiff_t(at),
                              file.begin() + std::ptrdiff_t(at + 4));
        const size_t size = longWord(at + 4), start = at + 8, end = start + size;
        bool level = false;
        auto pulse = [&](uint64_t tstates) {
            AddHold(holds, level, tstates);
            level = !level;
        };
        if (tag == "PULS") {
            for (size_t p = start; p < end;) {
                uint32_t count = 1, duration = word(p);
                p += 2;
                // Exactly 0x8000 is not a repeat count but the top half of a long duration whose
                // upper bits are zero: 0x8000, 0x9C40 gives 40000. The word after a count goes
                // through the same long-duration test, so a repeated pulse can be long as well.
                if (duration > 0x8000) {
                    count = duration & 0x7FFF;
                    duration = word(p);
                    p += 2;
                }
                if (duration >= 0x8000) {
                    duration = (duration & 0x7FFF) << 16 | word(p);
                    p += 2;
                }
                for (uint32_t i = 0; i < count; ++i)
                    pulse(duration);
            }
        } else if (tag == "DATA") {
            const uint32_t count = longWord(start), bits = count & 0x7FFFFFFF;
            level = count >> 31;
            const uint32_t tail = word(start + 4), p0 = file[start + 6], p1 = file[start + 7];
            const size_t bytes = start + 8 + 2 * (p0 + p1);
            for (uint32_t i = 0; i < bits; ++i) {
                const bool one = (file[bytes + i / 8] >> (7 - i % 8)) & 1;
                // The words for a 1 bit come after the p0 words for a 0 bit, two bytes each.
                const size_t sequence = start + 8 + (one ? 2 * p0 : 0);
                for (uint32_t k = 0; k < (one ? p1 : p0); ++k)
                    pulse(word(sequence + 2 * k));
            }
            if (tail > 0) pulse(tail);
        } else if (tag == "PAUS") {
            const uint32_t value = longWord(start);
            level = value >> 31;
            pulse(value & 0x7FFFFFFF);
        }
        // A tag not decoded above adds no holds; its length alone carries the walk past it.
        at = end;
    }
    return holds;
}
