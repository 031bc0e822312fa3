#pragma once
// What the PZX reader and writer share: the block tags, and the keys of the header's texts with
// the TZX archive-info types they stand for.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

constexpr uint32_t PzxTag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

inline constexpr uint32_t pzxHeaderTag = PzxTag("PZXT"), pzxPulsesTag = PzxTag("PULS"),
                          pzxDataTag = PzxTag("DATA"), pzxPauseTag = PzxTag("PAUS"),
                          pzxBrowseTag = PzxTag("BRWS"), pzxStopTag = PzxTag("STOP");
inline constexpr uint8_t pzxMajorVersion = 1, pzxMinorVersion = 0;
// The bit of a DATA count and a PAUS duration that gives the level.
inline constexpr uint32_t pzxLevelBit = 0x80000000;

struct PzxKey {
    std::string_view name;
    uint8_t archiveType;
};
inline constexpr std::array<PzxKey, 9> pzxKeys = {{{"Publisher", 0x01},
                                                   {"Author", 0x02},
                                                   {"Year", 0x03},
                                                   {"Language", 0x04},
                                                   {"Type", 0x05},
                                                   {"Price", 0x06},
                                                   {"Protection", 0x07},
                                                   {"Origin", 0x08},
                                                   {"Comment", 0xFF}}};
inline constexpr uint8_t archiveTitleType = 0x00, archiveCommentType = 0xFF;

// A PZX file starts with its header block.
inline bool HasPzxSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "PZXT", 4) == 0;
}
