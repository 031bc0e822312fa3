#pragma once
// A tape as a list of blocks in TZX terms: a TAP block is a standard speed data block (ID 0x10)
// with a 1000 ms pause. Each block keeps its body as the file held it, so that a tape is written
// back unchanged, and the fields the player and the browser need, read and checked once.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The ROM's standard signal, in 3.5 MHz T-states.
inline constexpr uint16_t romPilotPulse = 2168, romSync1Pulse = 667, romSync2Pulse = 735;
inline constexpr uint16_t romZeroPulse = 855, romOnePulse = 1710;
inline constexpr uint32_t romHeaderPilotPulses = 8063, romDataPilotPulses = 3223;
inline constexpr uint32_t tapeTstatesPerMs = 3500;

// One symbol of a generalized data block: how its first pulse starts, then its pulses.
struct TapeSymbol {
    uint8_t polarity = 0; // 0 edge, 1 no edge, 2 low, 3 high
    std::vector<uint16_t> pulses;
};

struct TapeSymbolRun {
    uint8_t symbol;
    uint16_t repetitions;
};

struct GeneralizedData {
    std::vector<TapeSymbol> pilotSymbols;
    std::vector<TapeSymbolRun> pilotStream;
    std::vector<TapeSymbol> dataSymbols;
    uint32_t dataSymbolCount = 0;
    uint8_t bitsPerDataSymbol = 0;
    uint32_t dataOffset = 0; // of the packed data stream in the block's body
};

struct TapeBlock {
    uint8_t id = 0x10;
    std::vector<uint8_t> body; // everything after the ID byte, as in a TZX file

    // Data blocks (0x10, 0x11, 0x14) and the tone, sequence and recording blocks.
    uint16_t pilotPulse = 0, sync1Pulse = 0, sync2Pulse = 0, zeroPulse = 0, onePulse = 0;
    uint32_t pilotPulses = 0;
    uint8_t usedBits = 8; // of the last data byte, from its most significant bit
    uint32_t pauseMs = 0;
    uint32_t dataOffset = 0, dataLength = 0; // data bytes or samples within body
    uint16_t tstatesPerSample = 0;           // 0x15
    std::vector<uint32_t> pulses;            // 0x13 lengths, in T-states
    // 0x18: the recording stays RLE, decoded pulse by pulse as it plays (data within body, or
    // the unpacked stream of a Z-RLE block), so that a small file cannot expand in memory.
    uint32_t sampleRate = 0, recordingPulses = 0;
    bool recordingUnpacked = false;
    std::vector<uint8_t> unpacked;
    GeneralizedData generalized; // 0x19

    // Flow blocks: absolute block indexes of jump (0x23), call (0x26) and select (0x28)
    // targets, checked to lie on the tape.
    std::vector<int32_t> targets;
    uint16_t repetitions = 0; // 0x24
    uint8_t level = 0;        // 0x2B

    // Texts for the tape browser: 0x21 group name, 0x28 entries, 0x30..0x32 texts.
    std::vector<std::string> texts;

    std::span<const uint8_t> Data() const { return {body.data() + dataOffset, dataLength}; }
    // A CSW block's RLE stream.
    std::span<const uint8_t> Recording() const {
        return recordingUnpacked ? std::span<const uint8_t>(unpacked) : Data();
    }
    // A block the ROM's own loader reads: standard timings, whole bytes, flag and checksum.
    bool IsStandardData() const;
};

// "Standard speed data", "Pause", ... for the browser and the messages.
std::string TapeBlockKindName(uint8_t id);
// A standard block that carries a 17-byte ROM header ("Program: NAME", "Bytes: NAME", ...), or
// an empty text.
std::string TapeHeaderDescription(const TapeBlock& block);
// The samples of the next pulse of a CSW RLE stream from at (a byte, or a zero and then a
// 4-byte count), moving at past it; false when the stream ends inside the pulse.
bool NextCswPulse(std::span<const uint8_t> rle, size_t& at, uint32_t& samples);
// Samples at the recording's rate in 3.5 MHz T-states, to the nearest.
inline uint64_t CswTstates(uint32_t samples, uint32_t sampleRate) {
    return (uint64_t(samples) * 3500000 + sampleRate / 2) / sampleRate;
}
// A standard speed data block as the ROM would save it, with the given pause.
TapeBlock MakeStandardBlock(std::span<const uint8_t> data, uint32_t pauseMs);
