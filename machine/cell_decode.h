#pragma once
// Turning one bitmap byte and its attribute into eight palette-index pixels, shared by the
// simplified display and the ULA's frame.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

// For each bitmap byte, 0xFF in the pixel bytes whose bit is set, leftmost pixel first.
inline constexpr std::array<uint64_t, 256> pixelMasks = [] {
    std::array<uint64_t, 256> masks{};
    for (int bitmap = 0; bitmap < 256; ++bitmap)
        for (int i = 0; i < 8; ++i)
            if (bitmap & (0x80 >> i)) masks[bitmap] |= uint64_t(0xFF) << (8 * i);
    return masks;
}();
static_assert(std::endian::native == std::endian::little, "pixelMasks put pixel 0 lowest");

// Paper in all eight pixel bytes, and paper XOR ink, for each attribute in each flash phase:
// a cell then decodes with one AND, one XOR and one eight-byte store.
struct CellColours {
    uint64_t paper, paperToInk;
};
inline constexpr std::array<std::array<CellColours, 256>, 2> cellColours = [] {
    constexpr uint64_t everyByte = 0x0101010101010101;
    std::array<std::array<CellColours, 256>, 2> colours{};
    for (int inverted = 0; inverted < 2; ++inverted)
        for (int attribute = 0; attribute < 256; ++attribute) {
            uint64_t ink = attribute & 7, paper = (attribute >> 3) & 7;
            if (attribute & 0x40) ink += 8, paper += 8;
            if (inverted && (attribute & 0x80)) std::swap(ink, paper);
            colours[inverted][attribute] = {paper * everyByte, (paper ^ ink) * everyByte};
        }
    return colours;
}();

// Stores the eight pixels of a bitmap byte drawn in the given cell colours.
inline void DecodeCell(uint8_t* pixels, uint8_t bitmap, const CellColours& colours) {
    uint64_t decoded = colours.paper ^ (pixelMasks[bitmap] & colours.paperToInk);
    std::memcpy(pixels, &decoded, sizeof decoded);
}
