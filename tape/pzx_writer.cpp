/*
 * Turns a list of tape blocks into the bytes of a PZX file. PzxImage refuses tapes whose blocks
 * jump about, writes the header, unrolls loops and passes the other blocks to WriteBlock, which
 * expresses them as calls on a PzxWriter. The writer carries the signal's level from block to
 * block, since the level a block starts at decides how it is written. Pulses gather in the writer
 * until a block of another kind comes, so whatever writes such a block flushes them first, and
 * PzxImage flushes once more at the end.
 */
#include "tape/pzx_writer.h"

#include "tape/pzx_format.h"
#include "tape/tape_player.h"
#include "tape/tape_reader.h"

#include <algorithm>

namespace {

// The ROM leaves the level high this long after a block's last edge.
constexpr uint16_t romTailPulse = 945;
// Bit 15 of a word marks a count or a long length, which leaves 31 bits for a length in two words
// and 15 for a count.
constexpr uint64_t pzxLongestPulse = 0x7FFFFFFF;
constexpr uint32_t pzxLongestCount = 0x7FFF;

class PzxWriter {
  public:
    std::vector<uint8_t> out;

    void Header(std::span<const uint8_t> archiveBody) {
        std::vector<uint8_t> data = {pzxMajorVersion, pzxMinorVersion};
        if (!archiveBody.empty()) AppendHeaderTexts(archiveBody, data);
        Block(pzxHeaderTag, data);
    }

    // The pulses of a block's signal, joined into one pulse block with those of the blocks
    // around it until something else comes.
    void Hold(bool holdLevel, uint64_t tstates) {
        // Set even for a zero time: callers pass zero to tell the level after a last edge without
        // adding a pulse.
        level = holdLevel;
        if (tstates == 0) return;
        if (!pulsesOpen) {
            pulsesOpen = true;
            // A pulse block starts low: a zero pulse starts it high.
            if (holdLevel) Pulse(0);
            heldLevel = holdLevel;
            held = 0;
        } else if (holdLevel != heldLevel) {
            // The level has changed, so the held pulse has its full length. Time at an unchanged
            // level just lengthens it: high 100, high 50, low 30 gives the pulses 0, 150, 30.
            Pulse(held);
            heldLevel = holdLevel;
            held = 0;
        }
        held += tstates;
    }

    void FlushPulses() {
        if (!pulsesOpen) return;
        // The last pulse is still held and the last run not yet encoded, so both must go into
        // words, in this order, before the words are copied out. The level stays as it is, for the
        // next block to start from.
        Pulse(held);
        EncodeRun();
        std::vector<uint8_t> data;
        for (uint16_t word : words)
            Put(data, word, 2);
        Block(pzxPulsesTag, data);
        words.clear();
        pulsesOpen = false;
    }

    // Data of two equal pulses a bit from the present level, and the pause after it.
    void PairedData(uint16_t zero, uint16_t one, std::span<const uint8_t> data, uint32_t bits,
                    uint32_t pauseMs) {
        FlushPulses();
        // Two pulses a bit bring the level back to where the data began, so the level before the
        // data is also the one its tail holds. From a low level no tail is needed, as the pause is
        // low too.
        const bool romTail = pauseMs > 0 && level;
        DataBlock(bits, level, romTail ? romTailPulse : 0, {zero, zero}, {one, one}, data);
        if (pauseMs > 0) {
            PauseBlock(false, pauseMs * tapeTstatesPerMs);
            level = false;
        }
    }

    // One sample a bit, 1 high, each a pulse of tstates with a zero pulse putting it at its
    // level; the level is the last sample's after it.
    void SampledData(uint16_t tstates, std::span<const uint8_t> samples, uint32_t bits) {
        FlushPulses();
        // Each bit starts and ends low: a 0 is low for tstates and then flips twice at once, a 1
        // flips to high first and holds there.
        DataBlock(bits, false, 0, {tstates, 0}, {0, tstates}, samples);
        // Needs at least one bit. With 12 bits the last is number 11, which is bit 4 of the second
        // byte.
        const uint32_t last = bits - 1;
        level = (samples[last / 8] >> (7 - last % 8)) & 1;
    }

    // A TZX pause: a high level holds for its first millisecond, then drops.
    void Pause(uint32_t ms) {
        FlushPulses();
        // Callers pass at least 1 ms. From a high level 1000 ms become one high millisecond and
        // 999 low ones; 1 ms is the high part alone, yet the level still counts as low afterwards.
        if (level) {
            PauseBlock(true, tapeTstatesPerMs);
            if (ms > 1) PauseBlock(false, uint64_t(ms - 1) * tapeTstatesPerMs);
        } else {
            PauseBlock(false, uint64_t(ms) * tapeTstatesPerMs);
        }
        level = false;
    }

    void Browse(std::span<const uint8_t> text) {
        FlushPulses();
        Block(pzxBrowseTag, {text.begin(), text.end()});
    }

    void Stop(bool only48K) {
        FlushPulses();
        Block(pzxStopTag, {uint8_t(only48K ? 1 : 0), 0});
    }

    bool Level() const { return level; }

  private:
    static void Put(std::vector<uint8_t>& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.push_back(uint8_t(value >> (8 * i)));
    }

    // The size counts the data alone, not the eight bytes of tag and size before it.
    void Block(uint32_t tag, const std::vector<uint8_t>& data) {
        Put(out, tag, 4);
        Put(out, uint32_t(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
    }

    void DataBlock(uint32_t bits, bool startLevel, uint16_t tail,
                   std::initializer_list<uint16_t> zero, std::initializer_list<uint16_t> one,
                   std::span<const uint8_t> bytes) {
        std::vector<uint8_t> data;
        Put(data, bits | (startLevel ? pzxLevelBit : 0), 4);
        Put(data, tail, 2);
        data.push_back(uint8_t(zero.size()));
        data.push_back(uint8_t(one.size()));
        for (uint16_t pulse : zero)
            Put(data, pulse, 2);
        for (uint16_t pulse : one)
            Put(data, pulse, 2);
        // A last byte in part used is written whole: 12 bits take 2 bytes.
        data.insert(data.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t((bits + 7) / 8));
        Block(pzxDataTag, data);
    }

    void PauseBlock(bool pauseLevel, uint64_t tstates) {
        std::vector<uint8_t> data;
        // Bit 31 carries the level, so the duration has to fit in the 31 bits below it.
        Put(data, uint32_t(tstates) | (pauseLevel ? pzxLevelBit : 0), 4);
        Block(pzxPauseTag, data);
    }

    // The header's texts from a TZX archive-info body: the title first (empty if there is
    // none), then key and value for every other entry; each ends with a zero but the last.
    static void AppendHeaderTexts(std::span<const uint8_t> b, std::vector<uint8_t>& data) {
        std::string title;
        std::vector<std::string> pairs;
        size_t at = 3;
        for (int i = 0; i < (b.size() > 2 ? b[2] : 0); ++i) {
            const uint8_t type = b[at], length = b[at + 1];
            const std::string text(b.begin() + std::ptrdiff_t(at + 2),
                                   b.begin() + std::ptrdiff_t(at + 2 + length));
            at += 2 + size_t(length);
            // A further title has no key of its own in pzxKeys, so it becomes a comment, as do
            // entries of unknown type.
            if (type == archiveTitleType && title.empty()) {
                title = text;
                continue;
            }
            const auto key = std::find_if(pzxKeys.begin(), pzxKeys.end(),
                                          [&](const PzxKey& k) { return k.archiveType == type; });
            pairs.emplace_back(key != pzxKeys.end() ? key->name : "Comment");
            pairs.push_back(text);
        }
        data.insert(data.end(), title.begin(), title.end());
        for (const std::string& text : pairs) {
            // The zero goes before each text, so an empty title still leaves its zero and the
            // first key stays the second string, where the reader looks for it.
            data.push_back(0);
            data.insert(data.end(), text.begin(), text.end());
        }
    }

    // A pulse of the pulse block: runs of equal pulses share a count.
    void Pulse(uint64_t tstates) {
        // A length of 0x80000000 becomes 0x7FFFFFFF, 0, 1: the zero pulse undoes the edge between
        // the two parts.
        while (tstates > pzxLongestPulse) {
            Pulse(pzxLongestPulse);
            Pulse(0); // the level stays
            tstates -= pzxLongestPulse;
        }
        // A full run is closed and a new one of the same length begun, as the count has 15 bits.
        if (runCount > 0 && runPulse == tstates && runCount < pzxLongestCount) {
            ++runCount;
            return;
        }
        EncodeRun();
        runPulse = uint32_t(tstates);
        runCount = 1;
    }

    // Writes the run in the fewest words the reader can tell apart. 8063 pulses of 2168 become
    // 0x9F7F, 0x0878.
    void EncodeRun() {
        if (runCount == 0) return;
        if (runCount == 1 && runPulse <= 0x7FFF) {
            words.push_back(uint16_t(runPulse));
        } else if (runCount == 1 && runPulse <= 0xFFFF) {
            // A word of exactly 0x8000 is no count but the upper half of a length, here zero.
            words.push_back(0x8000);
            words.push_back(uint16_t(runPulse));
        } else {
            // A single pulse above 0xFFFF needs its count of 1 as well, or its upper word would be
            // read as a count: 0x12345 becomes 0x8001, 0x8001, 0x2345.
            words.push_back(uint16_t(0x8000 | runCount));
            if (runPulse <= 0x7FFF) {
                words.push_back(uint16_t(runPulse));
            } else {
                words.push_back(uint16_t(0x8000 | runPulse >> 16));
                words.push_back(uint16_t(runPulse));
            }
        }
        runCount = 0;
    }

    bool level = false; // where the player is
    // A pulse passes through three stages: held while it may still grow, then the run of equal
    // pulses, then words. The level can differ from heldLevel when an edge has come but no time
    // has passed since.
    bool pulsesOpen = false, heldLevel = false;
    uint64_t held = 0;
    uint32_t runPulse = 0, runCount = 0;
    std::vector<uint16_t> words;
};

// The signal the player makes of one block, from the writer's level, without its pause.
void PlayInto(PzxWriter& writer, const TapeBlock& block) {
    std::vector<TapeBlock> alone = {block};
    // WriteBlock writes the pause itself, as a PZX pause block.
    alone[0].pauseMs = 0;
    TapePlayer player;
    StartTapePlayer(player, alone, 0);
    player.level = writer.Level();
    bool level = player.level;
    TapeStep step;
    while (NextTapeStep(player, step) == TapeEvent::Step) {
        // A step's level is the one after its time has passed, so the time belongs to the level
        // before it.
        writer.Hold(level, step.tstates);
        level = step.level;
    }
    writer.Hold(level, 0);
}

std::string Named(size_t index, uint8_t id) {
    return "block " + std::to_string(index + 1) + " (" + TapeBlockKindName(id) + ")";
}

void WriteBlock(PzxWriter& writer, const TapeBlock& b) {
    switch (b.id) {
    case 0x10:
    case 0x11:
    case 0x14:
        if (b.id != 0x14) {
            bool level = writer.Level();
            // With 3 pilot pulses from low, the pilot runs low, high, low, sync1 is high, sync2
            // low, and the data starts high.
            for (uint32_t i = 0; i < b.pilotPulses; ++i, level = !level)
                writer.Hold(level, b.pilotPulse);
            writer.Hold(level, b.sync1Pulse);
            writer.Hold(!level, b.sync2Pulse);
            writer.Hold(level, 0);
        }
        // Without data there are no bits to count, and the length less one would wrap round.
        if (b.dataLength == 0) {
            if (b.pauseMs > 0) writer.Pause(b.pauseMs);
            break;
        }
        // The last byte counts for its used bits: 3 bytes with 4 used make 20 bits.
        writer.PairedData(b.zeroPulse, b.onePulse, b.Data(), (b.dataLength - 1) * 8 + b.usedBits,
                          b.pauseMs);
        break;
    case 0x15:
        if (b.dataLength > 0)
            writer.SampledData(b.tstatesPerSample, b.Data(), (b.dataLength - 1) * 8 + b.usedBits);
        if (b.pauseMs > 0) writer.Pause(b.pauseMs);
        break;
    case 0x12:
    case 0x13:
    case 0x18:
    case 0x19:
    case 0x2B:
        PlayInto(writer, b);
        if (b.pauseMs > 0) writer.Pause(b.pauseMs);
        break;
    case 0x20:
        if (b.pauseMs == 0)
            writer.Stop(false);
        else
            writer.Pause(b.pauseMs);
        break;
    case 0x2A: writer.Stop(true); break;
    case 0x21:
    // The first byte of the body is the text's length, which the PZX block's own size replaces.
    case 0x30: writer.Browse(std::span<const uint8_t>(b.body).subspan(1)); break;
    case 0x32:
        // Header does not flush by itself, so pulses from before this block must go out first.
        writer.FlushPulses();
        writer.Header(b.body);
        break;
    default: break; // nothing a PZX file holds
    }
}

} // namespace

bool PzxImage(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& image,
              std::string& reason) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const uint8_t id = blocks[i].id;
        if (id == 0x23 || id == 0x26 || id == 0x27 || id == 0x28) {
            reason = Named(i, id) + " changes the order the tape plays in, and a PZX file plays "
                                    "its blocks in one order";
            return false;
        }
    }
    PzxWriter writer;
    size_t first = 0;
    // Archive info at the front goes into the opening header; otherwise a header with just the
    // version is written, as a PZX file has to start with one.
    if (!blocks.empty() && blocks[0].id == 0x32) {
        writer.Header(blocks[0].body);
        first = 1;
    } else {
        writer.Header({});
    }
    size_t loopStart = 0;
    uint32_t loopLeft = 0;
    for (size_t i = first; i < blocks.size(); ++i) {
        const TapeBlock& b = blocks[i];
        if (b.id == 0x24) {
            loopStart = i + 1;
            loopLeft = b.repetitions;
        } else if (b.id == 0x25) {
            // The count includes the pass just played: with 3 repetitions the end is met at 3, 2
            // and 1, and the last goes on. A loop end with no start finds 0 and is passed over.
            if (loopLeft > 1) {
                --loopLeft;
                // The for loop's own increment then lands on the loop's first block.
                i = loopStart - 1;
            }
        } else {
            WriteBlock(writer, b);
        }
        // Tested after each block, so a long loop stops soon after passing the limit.
        if (writer.out.size() > tapeLargestFileSize) {
            reason = "at " + Named(i, b.id) + " its image grows past " +
                     std::to_string(tapeLargestFileSize >> 20) + " MB, the most a tape file may be";
            return false;
        }
    }
    writer.FlushPulses();
    // Pulses still gathering were not in the size tested above, so it is tested again after the
    // flush.
    if (writer.out.size() > tapeLargestFileSize) {
        reason = "its image is larger than " + std::to_string(tapeLargestFileSize >> 20) +
                 " MB, the most a tape file may be";
        return false;
    }
    // The caller's image is replaced on success alone.
    image = std::move(writer.out);
    return true;
}
