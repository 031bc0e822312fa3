#include "spectrum/state_delta.h"

#include <cstring>

// Each run is the count of unchanged bytes, the count of changed ones and the changed bytes
// XORed, the counts as 7-bit groups, lowest first. Changed stretches end only at eight or more
// unchanged bytes: a shorter gap costs less inside the stretch than as a run of its own.
namespace {
uint64_t Word(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint8_t* PutCount(uint8_t* out, size_t count) {
    while (count >= 0x80) {
        *out++ = uint8_t(count | 0x80);
        count >>= 7;
    }
    *out++ = uint8_t(count);
    return out;
}

bool GetCount(const uint8_t*& in, const uint8_t* end, size_t& count) {
    count = 0;
    for (int shift = 0; in < end && shift < 64; shift += 7) {
        const uint8_t byte = *in++;
        count |= size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}
} // namespace

size_t LargestDeltaSize(size_t stateSize) {
    // A run covers at least one changed byte and, but for the first, eight unchanged ones; no
    // count is longer than the state's size written the same way.
    size_t countBytes = 1;
    for (size_t rest = stateSize; rest >= 0x80; rest >>= 7)
        ++countBytes;
    return stateSize + (stateSize / 9 + 1) * 2 * countBytes;
}

size_t EncodeDelta(std::span<const uint8_t> newer, std::span<uint8_t> older,
                   std::span<uint8_t> delta) {
    const uint8_t* now = newer.data();
    uint8_t* was = older.data();
    const size_t size = newer.size();
    uint8_t* out = delta.data();
    size_t at = 0;
    while (at < size) {
        const size_t same = at;
        while (at + 8 <= size && Word(now + at) == Word(was + at))
            at += 8;
        while (at < size && now[at] == was[at])
            ++at;
        if (at == size) break;
        const size_t changed = at;
        while (at + 8 <= size && Word(now + at) != Word(was + at))
            at += 8;
        if (at + 8 > size) at = size;
        while (now[at - 1] == was[at - 1])
            --at;
        out = PutCount(out, changed - same);
        out = PutCount(out, at - changed);
        for (size_t i = changed; i < at; ++i) {
            *out++ = uint8_t(now[i] ^ was[i]);
            was[i] = now[i];
        }
    }
    return size_t(out - delta.data());
}

bool ApplyDelta(std::span<const uint8_t> delta, std::span<uint8_t> state) {
    const uint8_t* in = delta.data();
    const uint8_t* end = in + delta.size();
    size_t at = 0;
    while (in < end) {
        size_t same, changed;
        if (!GetCount(in, end, same) || !GetCount(in, end, changed)) return false;
        if (same > state.size() - at || changed > state.size() - at - same ||
            changed > size_t(end - in))
            return false;
        at += same;
        for (size_t i = 0; i < changed; ++i)
            state[at + i] ^= in[i];
        in += changed;
        at += changed;
    }
    return true;
}
