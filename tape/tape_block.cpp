/*
 * Classifies, describes and builds tape blocks, and decodes their run-length recordings. Nothing
 * here keeps state between calls: the tests read a block's decoded fields or its bytes through
 * Data(), and the pulse decoder leaves its position with the caller. A block built here carries
 * its raw body and the matching decoded fields, so it can be written out or played without being
 * parsed again.
 */
#include "tape/tape_block.h"

#include <algorithm>

bool TapeBlock::IsStandardData() const {
    // ID 0x10 implies the ROM timings, so only an empty block is refused: it has no flag byte to
    // load.
    if (id == 0x10) return dataLength > 0;
    // A turbo block with the ROM's timings is what many tools write for ordinary blocks.
    return id == 0x11 && dataLength > 0 && usedBits == 8 && pilotPulse == romPilotPulse &&
           sync1Pulse == romSync1Pulse && sync2Pulse == romSync2Pulse &&
           zeroPulse == romZeroPulse && onePulse == romOnePulse;
}

std::string TapeBlockKindName(uint8_t id) {
    switch (id) {
    case 0x10: return "Standard speed data";
    case 0x11: return "Turbo speed data";
    case 0x12: return "Pure tone";
    case 0x13: return "Pulse sequence";
    case 0x14: return "Pure data";
    case 0x15: return "Direct recording";
    case 0x16: return "C64 ROM type data";
    case 0x17: return "C64 turbo tape data";
    case 0x18: return "CSW recording";
    case 0x19: return "Generalized data";
    case 0x20: return "Pause";
    case 0x21: return "Group start";
    case 0x22: return "Group end";
    case 0x23: return "Jump to block";
    case 0x24: return "Loop start";
    case 0x25: return "Loop end";
    case 0x26: return "Call sequence";
    case 0x27: return "Return from sequence";
    case 0x28: return "Select block";
    case 0x2A: return "Stop the tape if in 48K mode";
    case 0x2B: return "Set signal level";
    case 0x30: return "Text description";
    case 0x31: return "Message";
    case 0x32: return "Archive info";
    case 0x33: return "Hardware type";
    case 0x34: return "Emulation info";
    case 0x35: return "Custom info";
    case 0x40: return "Snapshot";
    case 0x5A: return "Glue";
    default: return "Unknown";
    }
}

// The 19 bytes are the flag (0 for a header), 17 header bytes and the checksum, which is not
// verified here.
std::string TapeHeaderDescription(const TapeBlock& block) {
    if (block.id != 0x10 && block.id != 0x11) return {};
    std::span<const uint8_t> data = block.Data();
    if (data.size() != 19 || data[0] != 0x00) return {};
    static const char* const types[] = {"Program", "Number array", "Character array", "Bytes"};
    if (data[1] > 3) return {};
    std::string name;
    // The name fills ten bytes, padded with spaces; only trailing ones are trimmed, so spaces
    // inside a name stay.
    for (int i = 2; i < 12; ++i)
        name += (data[i] >= 32 && data[i] < 127) ? char(data[i]) : '?';
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return std::string(types[data[1]]) + ": " + name;
}

bool NextCswPulse(std::span<const uint8_t> rle, size_t& at, uint32_t& samples) {
    if (at >= rle.size()) return false;
    samples = rle[at++];
    if (samples != 0) return true;
    // at is already past the zero and never beyond the end, so the subtraction cannot wrap. Bytes
    // 00 2C 01 00 00 give 300 samples and move at by five.
    if (rle.size() - at < 4) return false;
    samples = uint32_t(rle[at]) | uint32_t(rle[at + 1]) << 8 | uint32_t(rle[at + 2]) << 16 |
              uint32_t(rle[at + 3]) << 24;
    at += 4;
    return true;
}

TapeBlock MakeStandardBlock(std::span<const uint8_t> data, uint32_t pauseMs) {
    TapeBlock block;
    block.id = 0x10;
    // The length field in the body has two bytes, so data beyond 65535 bytes is cut off.
    const uint32_t length = uint32_t(std::min<size_t>(data.size(), 0xFFFF));
    block.body.resize(4 + size_t(length));
    // Both fields are low byte first: a pause of 1000 is stored as E8 03. The body keeps only 16
    // bits of the pause, so a larger one would differ from pauseMs.
    block.body[0] = uint8_t(pauseMs);
    block.body[1] = uint8_t(pauseMs >> 8);
    block.body[2] = uint8_t(length);
    block.body[3] = uint8_t(length >> 8);
    std::copy_n(data.begin(), length, block.body.begin() + 4);
    block.pilotPulse = romPilotPulse;
    block.sync1Pulse = romSync1Pulse;
    block.sync2Pulse = romSync2Pulse;
    block.zeroPulse = romZeroPulse;
    block.onePulse = romOnePulse;
    // The flag byte picks the leader: 0x00 gets 8063 pulses, 0xFF gets 3223. The length test keeps
    // empty data from being read.
    block.pilotPulses = length > 0 && data[0] < 128 ? romHeaderPilotPulses : romDataPilotPulses;
    block.pauseMs = pauseMs;
    block.dataOffset = 4;
    block.dataLength = length;
    return block;
}
