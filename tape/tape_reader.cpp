/*
 * Reads TAP and TZX bytes into tape blocks, refusing a tape with a reason that names the faulty
 * block. For TZX, BodySize finds where a block ends, the body is copied, and ReadFields decodes it
 * by offsets into that copy; a fault there is thrown and turned into the reason by ReadTzx.
 * CheckFlow runs last, because jumps may lead to blocks further on. ReadTapeImage collects
 * everything in a list of its own and hands it over only on success. The player indexes symbols,
 * targets and data without checking, so the checks made here are what it relies on.
 */
#include "tape/tape_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Eight characters count; the array's closing zero is not part of the signature. The header's
// other two bytes are the major and minor version.
constexpr char tzxSignature[] = "ZXTape!\x1A";
constexpr size_t tzxHeaderSize = 10;

// Reads count bytes, at most 4, low byte first: 02 1B gives 0x1B02, or 6914. There is no bounds
// check, so the caller must know that the bytes are there.
uint32_t Little(std::span<const uint8_t> bytes, size_t offset, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[offset + size_t(i)];
    return value;
}

// What is wrong with a block, thrown to the reader's top, which names the block.
struct BlockFault {
    std::string what;
};

// May be called only below ReadFields, the one call that ReadTzx wraps in a handler. The text is a
// clause that follows the block's name and a colon, without a full stop.
[[noreturn]] void Refuse(const std::string& what) {
    throw BlockFault{what};
}

void RequireNonZero(uint32_t pulse, const char* name) {
    if (pulse == 0) Refuse(std::string("its ") + name + " pulse length is zero");
}

// The player needs this range: with 0 bits its pulse count would never meet the end of the last
// byte, and above 8 it would shift by a negative amount. Without data the field does not matter.
void RequireUsedBits(const TapeBlock& block) {
    if (block.dataLength > 0 && (block.usedBits < 1 || block.usedBits > 8))
        Refuse("it uses " + std::to_string(block.usedBits) +
               " bits of its last byte (1 to 8 are possible)");
}

// The size of the body that follows the ID byte, from the block's own length fields; bytes
// holds the rest of the file from just after the ID.
std::optional<size_t> BodySize(uint8_t id, std::span<const uint8_t> bytes) {
    auto field = [&](size_t offset, int count) -> std::optional<size_t> {
        if (bytes.size() < offset + size_t(count)) return std::nullopt;
        return Little(bytes, offset, count);
    };
    // fixed is the part before the variable data, length field included, and unit the bytes for
    // each item counted. A 0x10 block of 19 data bytes gives 4 + 19 = 23, and a 0x13 block of 5
    // pulses gives 1 + 5 * 2 = 11.
    auto sized = [](std::optional<size_t> length, size_t fixed,
                    size_t unit = 1) -> std::optional<size_t> {
        if (!length) return std::nullopt;
        return fixed + *length * unit;
    };
    // The fixed parts are also what lets ReadFields read its offsets unchecked: a 0x11 body has at
    // least 18 bytes. Blocks sized by a general length field promise only that field, so their own
    // readers check for more.
    switch (id) {
    case 0x10: return sized(field(2, 2), 4);
    case 0x11: return sized(field(15, 3), 18);
    case 0x12: return 4;
    case 0x13: return sized(field(0, 1), 1, 2);
    case 0x14: return sized(field(7, 3), 10);
    case 0x15: return sized(field(5, 3), 8);
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x2A:
    case 0x2B: return sized(field(0, 4), 4);
    case 0x20:
    case 0x23:
    case 0x24: return 2;
    case 0x21:
    case 0x30: return sized(field(0, 1), 1);
    case 0x22:
    case 0x25:
    case 0x27: return 0;
    case 0x26: return sized(field(0, 2), 2, 2);
    case 0x28:
    case 0x32: return sized(field(0, 2), 2);
    case 0x31: return sized(field(1, 1), 2);
    case 0x33: return sized(field(0, 1), 1, 3);
    case 0x34: return 8;
    case 0x35: return sized(field(16, 4), 20);
    case 0x40: return sized(field(1, 3), 4);
    case 0x5A: return 9;
    default: return std::nullopt;
    }
}

// A carriage return becomes a line break, printable ASCII stays, and any other byte turns into a
// question mark.
std::string Text(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t c : bytes)
        text += c == 13 ? '\n' : (c >= 32 && c < 127) ? char(c) : '?';
    return text;
}

// fields is the number of body bytes before the data. The used bits and both bit pulses must be
// set before the call. They are checked only when there is data, as an empty block plays no bits.
void ReadDataFields(TapeBlock& block, size_t fields) {
    block.dataOffset = uint32_t(fields);
    block.dataLength = uint32_t(block.body.size() - fields);
    RequireUsedBits(block);
    if (block.dataLength > 0) {
        RequireNonZero(block.zeroPulse, "zero bit");
        RequireNonZero(block.onePulse, "one bit");
    }
}

// Every pulse of a CSW recording up to its count, checked once so that the player can decode
// them as it plays.
void CheckCswPulses(std::span<const uint8_t> rle, uint32_t sampleRate, uint32_t pulseCount,
                    bool cutShort) {
    size_t at = 0;
    uint32_t found = 0;
    // Stops at the promised count, so bytes after the last pulse are ignored.
    for (; found < pulseCount && at < rle.size(); ++found) {
        uint32_t samples = 0;
        if (!NextCswPulse(rle, at, samples)) Refuse("its recording ends inside a long pulse");
        const uint64_t tstates = CswTstates(samples, sampleRate);
        // A pulse can come to nothing at a high sample rate, and one of more than 32 bits would be
        // cut when the player narrows it to a step.
        if (tstates == 0) Refuse("its recording holds a pulse of zero length");
        if (tstates > UINT32_MAX) Refuse("its recording holds a pulse of hours");
    }
    if (found == pulseCount) return;
    // When the tape's allowance ended the unpacking, the missing pulses are put down to the size
    // limit and not to the recording.
    if (cutShort)
        Refuse("the tape's recordings unpack to more than " +
               std::to_string(tapeLargestUnpackedSize >> 20) + " MB");
    Refuse("its recording holds " + std::to_string(found) + " of its " +
           std::to_string(pulseCount) + " pulses");
}

// At most largest bytes; cut tells whether the stream went on past them.
std::vector<uint8_t> Inflate(std::span<const uint8_t> packed, size_t largest, bool& cut) {
    std::vector<uint8_t> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) Refuse("its compressed recording cannot be unpacked");
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    cut = false;
    while (result == Z_OK) {
        // Checked before each piece, so the output cannot grow past largest, whatever the stream
        // expands to.
        if (out.size() >= largest) {
            cut = true;
            break;
        }
        const size_t step = std::min<size_t>(largest - out.size(), 1u << 20);
        const size_t had = out.size();
        out.resize(had + step);
        // Set again on each turn, because the resize may have moved the buffer. The second resize
        // cuts off the part that inflate left unfilled.
        stream.next_out = out.data() + had;
        stream.avail_out = uInt(step);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + step - stream.avail_out);
        // The input ran out before the stream's end. What was unpacked is kept, and CheckCswPulses
        // decides whether it holds enough pulses.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    // Comes before the refusal below, whose exception would otherwise leave zlib's state
    // allocated.
    inflateEnd(&stream);
    if (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR)
        Refuse("its compressed recording is damaged");
    out.shrink_to_fit();
    return out;
}

// unpackedLeft: what the tape's Z-RLE recordings may still unpack to.
void ReadCsw(TapeBlock& block, size_t& unpackedLeft) {
    std::span<const uint8_t> b = block.body;
    // BodySize vouches only for the 4-byte length. Offsets here count from that length, so the
    // recording itself starts at 14.
    if (b.size() < 14) Refuse("it is too short for a CSW recording");
    block.pauseMs = Little(b, 4, 2);
    block.sampleRate = Little(b, 6, 3);
    const uint8_t compression = b[9];
    block.recordingPulses = Little(b, 10, 4);
    if (block.sampleRate == 0) Refuse("its sample rate is zero");
    if (block.recordingPulses > tapeLargestRecordingPulses)
        Refuse("it claims " + std::to_string(block.recordingPulses) + " pulses");
    block.dataOffset = 14;
    block.dataLength = uint32_t(b.size() - 14);
    if (compression == 1) {
        CheckCswPulses(block.Data(), block.sampleRate, block.recordingPulses, false);
    } else if (compression == 2) {
        // Each pulse takes one to five bytes of RLE.
        const size_t needed = size_t(block.recordingPulses) * 5;
        bool cut = false;
        block.unpacked = Inflate(block.Data(), std::min(needed, unpackedLeft), cut);
        block.recordingUnpacked = true;
        // The cut is blamed on the tape's limit only if that was the smaller of the two; otherwise
        // the recording had all the room its pulses could need.
        CheckCswPulses(block.unpacked, block.sampleRate, block.recordingPulses,
                       cut && unpackedLeft < needed);
        // Cannot wrap, since Inflate returned no more than unpackedLeft.
        unpackedLeft -= block.unpacked.size();
    } else {
        Refuse("its compression " + std::to_string(compression) + " is unknown");
    }
}

// Symbol definitions: a flags byte and pulsesPerSymbol pulse lengths, a zero ending a symbol
// early.
size_t ReadSymbols(std::span<const uint8_t> b, size_t at, int count, int pulsesPerSymbol,
                   std::vector<TapeSymbol>& symbols) {
    const size_t size = size_t(count) * (1 + 2 * size_t(pulsesPerSymbol));
    if (b.size() - at < size) Refuse("its symbol table runs past its end");
    for (int s = 0; s < count; ++s) {
        TapeSymbol symbol;
        symbol.polarity = b[at] & 3;
        for (int p = 0; p < pulsesPerSymbol; ++p) {
            uint16_t pulse = uint16_t(Little(b, at + 1 + 2 * size_t(p), 2));
            if (pulse == 0) break;
            symbol.pulses.push_back(pulse);
        }
        symbols.push_back(std::move(symbol));
        // Moves on by the full entry, even when a zero ended the symbol early.
        at += 1 + 2 * size_t(pulsesPerSymbol);
    }
    return at;
}

// The player looks symbols up without a check, and one with no pulses would give an edge but pass
// no time.
void RequireUsableSymbol(const std::vector<TapeSymbol>& table, uint32_t symbol, const char* part) {
    if (symbol >= table.size())
        Refuse(std::string("its ") + part + " uses symbol " + std::to_string(symbol) +
               " of a table of " + std::to_string(table.size()));
    if (table[symbol].pulses.empty())
        Refuse(std::string("its ") + part + " uses a symbol with no pulses");
}

void ReadGeneralized(TapeBlock& block) {
    std::span<const uint8_t> b = block.body;
    if (b.size() < 18) Refuse("it is too short for a generalized data block");
    GeneralizedData& g = block.generalized;
    block.pauseMs = Little(b, 4, 2);
    const uint32_t pilotCount = Little(b, 6, 4);
    const int pilotPulses = b[10];
    // A table size of 0 means 256, which does not fit in the byte.
    const int pilotTable = b[11] == 0 ? 256 : b[11];
    g.dataSymbolCount = Little(b, 12, 4);
    const int dataPulses = b[16];
    const int dataTable = b[17] == 0 ? 256 : b[17];
    size_t at = 18;
    // With no pilot symbols there is no pilot table either, and the data table follows at once.
    if (pilotCount > 0) {
        at = ReadSymbols(b, at, pilotTable, pilotPulses, g.pilotSymbols);
        // Each entry takes 3 bytes: a symbol and a 2-byte repetition count. Dividing the room left
        // avoids a product that could overflow.
        if ((b.size() - at) / 3 < pilotCount) Refuse("its pilot stream runs past its end");
        for (uint32_t i = 0; i < pilotCount; ++i, at += 3) {
            TapeSymbolRun run{b[at], uint16_t(Little(b, at + 1, 2))};
            RequireUsableSymbol(g.pilotSymbols, run.symbol, "pilot stream");
            g.pilotStream.push_back(run);
        }
    }
    if (g.dataSymbolCount > 0) {
        at = ReadSymbols(b, at, dataTable, dataPulses, g.dataSymbols);
        // Finds the fewest bits that can number the table: 2 symbols need 1 bit, 3 need 2, 256
        // need 8, and a single one needs none.
        while ((1 << g.bitsPerDataSymbol) < dataTable)
            ++g.bitsPerDataSymbol;
        // Rounded up to whole bytes: 10 symbols of 3 bits are 30 bits, so 4 bytes. In 64 bits, as
        // the count alone may fill 32.
        const uint64_t bytes = (uint64_t(g.dataSymbolCount) * g.bitsPerDataSymbol + 7) / 8;
        if (b.size() - at < bytes) Refuse("its data stream runs past its end");
        g.dataOffset = uint32_t(at);
        // A single symbol takes no room in the stream, so nothing there limits the count; one
        // check covers all of them and spares a loop of up to billions of turns.
        if (g.bitsPerDataSymbol == 0) {
            RequireUsableSymbol(g.dataSymbols, 0, "data stream");
        } else {
            for (uint32_t i = 0; i < g.dataSymbolCount; ++i) {
                uint32_t symbol = 0;
                // Must unpack in the same bit order as the player's DataSymbol, or the symbols
                // checked would not be the ones played.
                for (int bit = 0; bit < g.bitsPerDataSymbol; ++bit) {
                    const uint64_t position = uint64_t(i) * g.bitsPerDataSymbol + uint64_t(bit);
                    symbol = symbol << 1 | ((b[at + position / 8] >> (7 - position % 8)) & 1);
                }
                RequireUsableSymbol(g.dataSymbols, symbol, "data stream");
            }
        }
    }
}

// A relative block offset, as an absolute index checked later against the tape's length.
int32_t Target(int32_t index, std::span<const uint8_t> b, size_t offset, const char* what) {
    // The offset is signed: FE FF is -2, so from index 7 it leads to index 5.
    const int16_t relative = int16_t(Little(b, offset, 2));
    if (relative == 0) Refuse(std::string("its ") + what + " leads to itself");
    return index + relative;
}

// Expects a body of the size BodySize gave. index is the block's place on the tape, from which
// relative targets are counted.
void ReadFields(TapeBlock& block, int32_t index, size_t& unpackedLeft) {
    std::span<const uint8_t> b = block.body;
    switch (block.id) {
    case 0x10:
        // The same body, with the ROM's timings filled in.
        block = MakeStandardBlock(b.subspan(4), Little(b, 0, 2));
        break;
    case 0x11:
        block.pilotPulse = uint16_t(Little(b, 0, 2));
        block.sync1Pulse = uint16_t(Little(b, 2, 2));
        block.sync2Pulse = uint16_t(Little(b, 4, 2));
        block.zeroPulse = uint16_t(Little(b, 6, 2));
        block.onePulse = uint16_t(Little(b, 8, 2));
        block.pilotPulses = Little(b, 10, 2);
        block.usedBits = b[12];
        block.pauseMs = Little(b, 13, 2);
        // A block without pilot pulses may leave their length at zero, as it is not played.
        if (block.pilotPulses > 0) RequireNonZero(block.pilotPulse, "pilot");
        RequireNonZero(block.sync1Pulse, "first sync");
        RequireNonZero(block.sync2Pulse, "second sync");
        ReadDataFields(block, 18);
        break;
    case 0x12:
        block.pilotPulse = uint16_t(Little(b, 0, 2));
        block.pilotPulses = Little(b, 2, 2);
        RequireNonZero(block.pilotPulse, "tone");
        break;
    case 0x13:
        for (size_t i = 0; i < b[0]; ++i) {
            block.pulses.push_back(Little(b, 1 + 2 * i, 2));
            RequireNonZero(block.pulses.back(), "sequence");
        }
        break;
    case 0x14:
        block.zeroPulse = uint16_t(Little(b, 0, 2));
        block.onePulse = uint16_t(Little(b, 2, 2));
        block.usedBits = b[4];
        block.pauseMs = Little(b, 5, 2);
        ReadDataFields(block, 10);
        break;
    case 0x15:
        block.tstatesPerSample = uint16_t(Little(b, 0, 2));
        block.pauseMs = Little(b, 2, 2);
        block.usedBits = b[4];
        // A sample of no length would let the whole block go by without time passing.
        RequireNonZero(block.tstatesPerSample, "sample");
        block.dataOffset = 8;
        block.dataLength = uint32_t(b.size() - 8);
        RequireUsedBits(block);
        break;
    case 0x18: ReadCsw(block, unpackedLeft); break;
    case 0x19: ReadGeneralized(block); break;
    case 0x20: block.pauseMs = Little(b, 0, 2); break;
    case 0x21: block.texts = {Text(b.subspan(1))}; break;
    case 0x23: block.targets = {Target(index, b, 0, "jump")}; break;
    case 0x24:
        block.repetitions = uint16_t(Little(b, 0, 2));
        // The player counts down before it compares, so a count of 0 would wrap and repeat the
        // loop billions of times.
        if (block.repetitions == 0) Refuse("its loop repeats no times");
        break;
    case 0x26:
        for (size_t i = 0; i < Little(b, 0, 2); ++i)
            block.targets.push_back(Target(index, b, 2 + 2 * i, "call"));
        break;
    case 0x28: {
        if (b.size() < 3) Refuse("it is too short for a select block");
        size_t at = 3;
        for (int i = 0; i < b[2]; ++i) {
            // An entry is a 2-byte offset, a text length and the text, so 5 characters take 8
            // bytes. The first test guards both the read of the text length and the subtraction in
            // the second.
            if (b.size() - at < 3 || b.size() - at - 3 < b[at + 2])
                Refuse("its entries run past its end");
            block.targets.push_back(Target(index, b, at, "selection"));
            block.texts.push_back(Text(b.subspan(at + 3, b[at + 2])));
            at += 3 + b[at + 2];
        }
        break;
    }
    case 0x2B:
        // The body is the 4-byte length and one level byte, in which any value but zero means
        // high.
        if (b.size() != 5) Refuse("its length is not 1");
        block.level = b[4] ? 1 : 0;
        break;
    case 0x30: block.texts = {Text(b.subspan(1))}; break;
    case 0x31: block.texts = {Text(b.subspan(2))}; break;
    case 0x32: {
        static const char* const kinds[] = {"Title", "Publisher", "Author",     "Year",  "Language",
                                            "Type",  "Price",     "Protection", "Origin"};
        size_t at = 3;
        // A body with no count byte is taken as having no entries.
        for (int i = 0; i < (b.size() > 2 ? b[2] : 0); ++i) {
            if (b.size() - at < 2 || b.size() - at - 2 < b[at + 1])
                Refuse("its entries run past its end");
            const uint8_t kind = b[at];
            // The nine kinds in the table have names; higher values are shown as a comment.
            const std::string name = kind < 9 ? kinds[kind] : "Comment";
            block.texts.push_back(name + ": " + Text(b.subspan(at + 2, b[at + 1])));
            at += 2 + b[at + 1];
        }
        break;
    }
    case 0x35: block.texts = {Text(b.subspan(0, 16))}; break;
    default: break; // sized and kept, but nothing to play or show
    }
}

// Loops must close before the next opens; every jump, call and selection lands on the tape.
void CheckFlow(const std::vector<TapeBlock>& blocks, size_t& faulty, std::string& what) {
    std::optional<size_t> openLoop;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TapeBlock& block = blocks[i];
        auto fail = [&](size_t at, const std::string& text) {
            faulty = at;
            what = text;
        };
        if (block.id == 0x24) {
            // Blames the loop still open, not the one just met: the player has room for one loop
            // start only.
            if (openLoop) return fail(*openLoop, "its loop has no end before the next loop");
            openLoop = i;
        } else if (block.id == 0x25) {
            if (!openLoop) return fail(i, "it ends a loop that never started");
            openLoop.reset();
        }
        for (int32_t target : block.targets)
            if (target < 0 || size_t(target) >= blocks.size())
                return fail(i, "it leads to block " + std::to_string(target + 1) +
                                   " of a tape of " + std::to_string(blocks.size()));
    }
    if (openLoop) {
        faulty = *openLoop;
        what = "its loop has no end";
    }
}

// A kind without a name is shown by its ID, so index 2 with ID 0x99 reads "block 3 (ID 0x99)".
std::string Named(size_t index, uint8_t id) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", id);
    return "block " + std::to_string(index + 1) + " (" +
           (TapeBlockKindName(id) == "Unknown" ? std::string("ID ") + hex : TapeBlockKindName(id)) +
           ")";
}

// Returns false so that a reader can set the reason and fail in one statement.
bool TooManyBlocks(std::string& reason) {
    reason = "it holds more than " + std::to_string(tapeLargestBlockCount) +
             " blocks, the most a tape may hold";
    return false;
}

bool ReadTap(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks, std::string& reason) {
    size_t at = 0;
    while (at < bytes.size()) {
        // Tested before the length is read, which also keeps the subtraction further down from
        // wrapping.
        if (bytes.size() - at < 2) {
            reason =
                "block " + std::to_string(blocks.size() + 1) + ": the file ends inside its length";
            return false;
        }
        const size_t length = Little(bytes, at, 2);
        if (bytes.size() - at - 2 < length) {
            reason = "block " + std::to_string(blocks.size() + 1) + ": its " +
                     std::to_string(length) + " bytes run past the end of the file";
            return false;
        }
        if (blocks.size() == tapeLargestBlockCount) return TooManyBlocks(reason);
        // A TAP file stores no pauses, so each block gets one second. A length of 0 is accepted
        // and makes a block without data.
        blocks.push_back(MakeStandardBlock(bytes.subspan(at + 2, length), 1000));
        at += 2 + length;
    }
    return true;
}

bool ReadTzx(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks, std::string& reason) {
    if (bytes.size() < tzxHeaderSize || !HasTzxSignature(bytes)) {
        reason = "it is not a TZX tape (its signature is wrong)";
        return false;
    }
    // Only the major version must match; the minor one appears just in the message.
    if (bytes[8] != 1) {
        reason = "it is a TZX tape of version " + std::to_string(bytes[8]) + "." +
                 std::to_string(bytes[9]) + ", which is not known";
        return false;
    }
    size_t at = tzxHeaderSize;
    size_t unpackedLeft = tapeLargestUnpackedSize;
    while (at < bytes.size()) {
        if (blocks.size() == tapeLargestBlockCount) return TooManyBlocks(reason);
        const int32_t index = int32_t(blocks.size());
        TapeBlock block;
        block.id = bytes[at];
        // The ID byte is left out, so offsets in BodySize and ReadFields both count from the byte
        // after it.
        std::span<const uint8_t> rest = bytes.subspan(at + 1);
        const std::optional<size_t> size = BodySize(block.id, rest);
        if (!size) {
            reason = Named(size_t(index), block.id) +
                     (TapeBlockKindName(block.id) == "Unknown"
                          ? ": its ID is unknown, so its length cannot be found"
                          : ": the file ends inside its length");
            return false;
        }
        // Has to come before the copy, which would otherwise read past the file.
        if (*size > rest.size()) {
            reason = Named(size_t(index), block.id) + ": its length runs past the end of the file";
            return false;
        }
        block.body.assign(rest.begin(), rest.begin() + std::ptrdiff_t(*size));
        try {
            ReadFields(block, index, unpackedLeft);
        } catch (const BlockFault& fault) {
            reason = Named(size_t(index), block.id) + ": " + fault.what;
            return false;
        }
        blocks.push_back(std::move(block));
        // At least the ID byte is passed, so blocks with an empty body still bring the loop to its
        // end.
        at += 1 + *size;
    }
    size_t faulty = 0;
    std::string what;
    CheckFlow(blocks, faulty, what);
    if (!what.empty()) {
        reason = Named(faulty, blocks[faulty].id) + ": " + what;
        return false;
    }
    return true;
}

} // namespace

bool HasTzxSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), tzxSignature, 8) == 0;
}

bool ReadTapeImage(std::span<const uint8_t> bytes, bool tzx, std::vector<TapeBlock>& blocks,
                   std::string& reason) {
    std::vector<TapeBlock> read;
    // With tzx set, a missing signature is a refusal; without it the signature decides, so a TZX
    // tape under another name is still read as one.
    const bool ok = (tzx || HasTzxSignature(bytes)) ? ReadTzx(bytes, read, reason)
                                                    : ReadTap(bytes, read, reason);
    if (!ok) return false;
    // Catches an empty file as well as a TZX header with nothing after it.
    if (read.empty()) {
        reason = "it holds no blocks";
        return false;
    }
    blocks = std::move(read);
    return true;
}
