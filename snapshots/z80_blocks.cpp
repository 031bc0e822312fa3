#include "snapshots/z80_blocks.h"

#include "machine/memory.h"

#include <algorithm>

namespace {
constexpr uint8_t runMark = 0xED;
constexpr size_t bankSize = 16384;
constexpr size_t longestRun = 255;
// Runs shorter than this cost less written out, unless the byte is the mark itself.
constexpr size_t shortestCodedRun = 5;
} // namespace

ItemExpansion ExpandItems(std::span<const uint8_t> data, size_t itemEnd, std::span<uint8_t> out) {
    size_t in = 0, written = 0;
    // Items past a full output are still read, so the caller learns where the data ends.
    while (in < itemEnd) {
        bool run = data[in] == runMark && in + 1 < data.size() && data[in + 1] == runMark;
        if (!run) {
            if (written < out.size()) out[written++] = data[in];
            ++in;
            continue;
        }
        if (in + 3 >= data.size()) break;
        size_t count = std::min<size_t>(data[in + 2], out.size() - written);
        std::fill_n(out.begin() + written, count, data[in + 3]);
        written += count;
        in += 4;
    }
    return {in, written};
}

std::vector<uint8_t> CompressBank(int bank) {
    const uint8_t* bytes = memory.banks[bank];
    std::vector<uint8_t> out;
    out.reserve(bankSize);
    size_t p = 0;
    while (p < bankSize - 1) {
        uint8_t v = bytes[p];
        if (bytes[p + 1] == v) {
            size_t n = 2;
            while (p + n < bankSize && n < longestRun && bytes[p + n] == v)
                ++n;
            if (n >= shortestCodedRun || v == runMark)
                out.insert(out.end(), {runMark, runMark, uint8_t(n), v});
            else
                out.insert(out.end(), n, v);
            p += n;
            continue;
        }
        out.push_back(v);
        ++p;
        // The byte after a lone mark is written plain, so it never reads as the start of a run.
        if (v == runMark) out.push_back(bytes[p++]);
    }
    if (p == bankSize - 1) out.push_back(bytes[p]);
    return out;
}
