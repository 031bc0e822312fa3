#pragma once
// The run-length items of Z80 snapshot memory: ED ED n b is n copies of b; every other byte,
// a lone ED included, stands for itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ItemExpansion {
    size_t consumed; // where the next item would start
    size_t written;
};

// Expands the items that start before itemEnd (at most data.size()) into out, from its first
// byte. What would land past the end of out is dropped, so nothing outside it is touched; a run
// cut short at the end of the data is dropped too.
ItemExpansion ExpandItems(std::span<const uint8_t> data, size_t itemEnd, std::span<uint8_t> out);

// The items for bank's 16384 bytes, as the writer stores every block.
std::vector<uint8_t> CompressBank(int bank);
