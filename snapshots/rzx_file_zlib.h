#pragma once
// The zlib streams of RZX blocks, unpacked within a bound.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct RzxInflateFault {
    std::string what; // "is cut short", "unpacks to more than N bytes", ...; empty when unpacked
    bool overflowed = false; // the stream holds more than the bound
};

// Unpacks one whole zlib stream that must fill the block to its end, growing out as the data
// comes so that a stream cut short never costs the whole bound.
RzxInflateFault InflateRzxStream(std::span<const uint8_t> packed, size_t largest,
                                 std::vector<uint8_t>& out);
std::vector<uint8_t> DeflateRzxStream(std::span<const uint8_t> bytes);
