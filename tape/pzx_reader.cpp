#include "tape/pzx_reader.h"

#include "tape/pzx_format.h"
#include "tape/tape_reader.h"
#include "tape/tzx_builder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>

namespace {

// What is wrong with a block, thrown to the reader's top, which names the block.
struct BlockFault {
    std::string what;
};

[[noreturn]] void Refuse(const std::string& what) {
    throw BlockFault{what};
}

uint32_t Little(std::span<const uint8_t> bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

struct PzxBlock {
    uint32_t tag;
    std::span<const uint8_t> data;
};

std::string TagName(uint32_t tag) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(tag >> (8 * i));
        if (c < 32 || c > 126) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "tag %02X %02X %02X %02X", tag & 0xFF, (tag >> 8) & 0xFF,
                          (tag >> 16) & 0xFF, tag >> 24);
            return hex;
        }
        name += char(c);
    }
    return name;
}

std::string Named(size_t index, uint32_t tag) {
    return "block " + std::to_string(index + 1) + " (" + TagName(tag) + ")";
}

// Pulses as they come, zero ones too, joined into runs of pulses longer than zero. A zero
// pulse only flips the level, which makes one pulse of the two either side of it, or, before
// the first pulse, starts the train at the other level. The last run is held back until the
// next pulse shows whether it grows.
template <class Sink> class PulseJoiner {
  public:
    PulseJoiner(bool level, Sink sink) : startLevel(level), sink(sink) {}

    void Add(uint64_t tstates, uint64_t count) {
        if (count == 0) return;
        if (tstates == 0) {
            flipPending ^= count % 2 == 1;
            return;
        }
        if (flipPending) {
            flipPending = false;
            if (held.count == 0) {
                startLevel = !startLevel;
            } else {
                const uint64_t joined = held.tstates + tstates;
                --held.count;
                Append(joined, 1);
                --count;
            }
        }
        Append(tstates, count);
    }

    void Finish() {
        Emit();
        held = {};
    }

    bool StartLevel() const { return startLevel; }

  private:
    struct Run {
        uint64_t tstates = 0, count = 0;
    };

    void Append(uint64_t tstates, uint64_t count) {
        if (count == 0) return;
        if (held.count > 0 && held.tstates != tstates) Emit();
        held.tstates = tstates;
        held.count += count;
    }

    void Emit() {
        for (uint64_t left = held.count; left > 0;) {
            const uint32_t part = uint32_t(std::min<uint64_t>(left, UINT32_MAX));
            sink(PulseRun{held.tstates, part});
            left -= part;
        }
        held.count = 0;
    }

    bool startLevel;
    bool flipPending = false;
    Run held;
    Sink sink;
};

// Every entry of a PULS block, as (duration, count).
template <class Entry> void ForEachPulsEntry(std::span<const uint8_t> b, Entry entry) {
    size_t at = 0;
    auto word = [&](const char* fault) {
        if (b.size() - at < 2) Refuse(fault);
        const uint32_t value = Little(b, at, 2);
        at += 2;
        return value;
    };
    while (at < b.size()) {
        uint32_t count = 1;
        uint32_t duration = word("its pulses end inside a word");
        if (duration > 0x8000) {
            count = duration & 0x7FFF;
            duration = word("its last pulse has a repeat count but no length");
        }
        if (duration >= 0x8000)
            duration = (duration & 0x7FFF) << 16 | word("its last pulse's length is cut short");
        entry(duration, count);
    }
}

struct DataBlock {
    uint32_t bits;
    bool level;
    uint16_t tail;
    std::vector<uint16_t> zero, one;
    std::span<const uint8_t> data;

    bool Bit(uint64_t index) const { return (data[index / 8] >> (7 - index % 8)) & 1; }
    size_t Bytes() const { return (size_t(bits) + 7) / 8; }
    uint8_t UsedBits() const { return bits % 8 ? uint8_t(bits % 8) : 8; }
    // Two equal pulses a bit, as the ROM's encoding and turbo blocks have.
    bool PairedPulses() const {
        return bits > 0 && zero.size() == 2 && one.size() == 2 && zero[0] == zero[1] &&
               one[0] == one[1] && zero[0] != 0 && one[0] != 0 && Bytes() <= 0xFFFFFF;
    }
    // One pulse of a sample's length a bit, a zero pulse placing it at the level the bit gives.
    bool Sampled() const {
        return bits > 0 && zero.size() == 2 && one.size() == 2 && zero[0] != 0 && zero[1] == 0 &&
               one[0] == 0 && one[1] == zero[0] && Bytes() <= 0xFFFFFF;
    }
};

DataBlock ReadData(std::span<const uint8_t> b) {
    if (b.size() < 8) Refuse("it is too short for a data block");
    DataBlock d;
    const uint32_t count = Little(b, 0, 4);
    d.bits = count & ~pzxLevelBit;
    d.level = count & pzxLevelBit;
    d.tail = uint16_t(Little(b, 4, 2));
    const size_t p0 = b[6], p1 = b[7];
    const uint64_t needed = 8 + 2 * (p0 + p1) + (uint64_t(d.bits) + 7) / 8;
    if (b.size() < needed)
        Refuse("its " + std::to_string(d.bits) + " bits and their pulses need " +
               std::to_string(needed) + " bytes, more than its " + std::to_string(b.size()));
    for (size_t i = 0; i < p0; ++i)
        d.zero.push_back(uint16_t(Little(b, 8 + 2 * i, 2)));
    for (size_t i = 0; i < p1; ++i)
        d.one.push_back(uint16_t(Little(b, 8 + 2 * (p0 + i), 2)));
    d.data = b.subspan(8 + 2 * (p0 + p1), d.Bytes());
    return d;
}

struct Pause {
    uint32_t tstates;
    bool level;
};

Pause ReadPause(std::span<const uint8_t> b) {
    if (b.size() < 4) Refuse("it is too short for a pause");
    const uint32_t value = Little(b, 0, 4);
    return {value & ~pzxLevelBit, bool(value & pzxLevelBit)};
}

// The block after the one converted, looked at without taking its faults: they are its own, and
// reported when it comes to be converted itself.
template <class Read>
auto Peek(std::span<const uint8_t> b, Read read) -> std::optional<decltype(read(b))> {
    try {
        return read(b);
    } catch (const BlockFault&) {
        return std::nullopt;
    }
}

uint64_t RoundedMs(uint64_t tstates) {
    return (tstates + tapeTstatesPerMs / 2) / tapeTstatesPerMs;
}

// The header's texts: the title, then pairs of key and value, each ended by a zero byte or by
// the end of the block.
std::vector<std::pair<uint8_t, std::string>> HeaderTexts(std::span<const uint8_t> info) {
    std::vector<std::string> strings;
    for (size_t at = 0; at < info.size();) {
        const auto end = std::find(info.begin() + std::ptrdiff_t(at), info.end(), 0);
        strings.emplace_back(info.begin() + std::ptrdiff_t(at), end);
        at = size_t(end - info.begin()) + 1;
    }
    std::vector<std::pair<uint8_t, std::string>> entries;
    if (!strings.empty() && !strings[0].empty()) entries.emplace_back(archiveTitleType, strings[0]);
    for (size_t i = 1; i < strings.size(); i += 2) {
        const std::string& key = strings[i];
        const std::string value = i + 1 < strings.size() ? strings[i + 1] : std::string();
        const auto known = std::find_if(pzxKeys.begin(), pzxKeys.end(),
                                        [&](const PzxKey& k) { return k.name == key; });
        if (known != pzxKeys.end())
            entries.emplace_back(known->archiveType, value);
        else
            entries.emplace_back(archiveCommentType, key + ": " + value);
    }
    return entries;
}

class Converter {
  public:
    Converter(const std::vector<PzxBlock>& blocks, size_t largestImage)
        : blocks(blocks), tzx(3500000, largestImage) {}

    const TzxBuilder& Builder() const { return tzx; }

    // Converts the block at index and any it takes along; returns the index of the next.
    size_t Convert(size_t index) {
        const PzxBlock& block = blocks[index];
        if (block.tag == pzxHeaderTag) {
            Header(block.data);
        } else if (block.tag == pzxPulsesTag) {
            return Pulses(index);
        } else if (block.tag == pzxDataTag) {
            return Data(ReadData(block.data), index + 1);
        } else if (block.tag == pzxPauseTag) {
            return PauseBlock(index);
        } else if (block.tag == pzxBrowseTag) {
            tzx.Text(block.data);
        } else if (block.tag == pzxStopTag) {
            if (block.data.size() < 2) Refuse("it is too short for a stop block");
            if (Little(block.data, 0, 2) == 1)
                tzx.StopIn48K();
            else
                tzx.Stop();
        }
        return index + 1;
    }

  private:
    void Header(std::span<const uint8_t> b) {
        if (b.size() < 2) Refuse("it is too short for a PZX header");
        if (b[0] != pzxMajorVersion)
            Refuse("it is a PZX tape of version " + std::to_string(b[0]) + "." +
                   std::to_string(b[1]) + ", which is not known");
        tzx.ArchiveInfo(HeaderTexts(b.subspan(2)));
    }

    const PzxBlock* At(size_t index, uint32_t tag) const {
        return index < blocks.size() && blocks[index].tag == tag ? &blocks[index] : nullptr;
    }

    // A train of pulses, read twice: for its form, then into the image.
    template <class Feed> void Train(bool level, Feed feed) {
        PulseTrainShape shape;
        PulseJoiner shaper(level, [&](const PulseRun& run) { shape.Add(run); });
        feed(shaper);
        shaper.Finish();
        tzx.BeginPulses(shaper.StartLevel(), shape);
        PulseJoiner writer(level, [&](const PulseRun& run) { tzx.AddPulses(run); });
        feed(writer);
        writer.Finish();
        tzx.EndPulses();
    }

    // A pilot tone and two sync pulses at most 65535 T-states long, as a turbo block holds
    // them, from the runs of a pulse block.
    struct Leader {
        bool level;
        uint16_t pilot, sync1, sync2, pilotPulses;
    };
    static std::optional<Leader> AsLeader(std::span<const uint8_t> b) {
        std::vector<PulseRun> runs;
        PulseJoiner joiner(false, [&](const PulseRun& run) { runs.push_back(run); });
        bool few = true;
        ForEachPulsEntry(b, [&](uint32_t duration, uint32_t count) {
            if (few) joiner.Add(duration, count);
            few = runs.size() <= 3;
        });
        joiner.Finish();
        if (!few || runs.empty() || runs.size() > 3) return std::nullopt;
        // The last two pulses are the syncs; every pulse before them the pilot.
        uint16_t syncs[2];
        for (int i = 1; i >= 0; --i) {
            if (runs.empty() || runs.back().tstates > 0xFFFF) return std::nullopt;
            syncs[i] = uint16_t(runs.back().tstates);
            if (--runs.back().count == 0) runs.pop_back();
        }
        if (runs.size() != 1 || runs[0].tstates > 0xFFFF || runs[0].count > 0xFFFF)
            return std::nullopt;
        return Leader{joiner.StartLevel(), uint16_t(runs[0].tstates), syncs[0], syncs[1],
                      uint16_t(runs[0].count)};
    }

    size_t Pulses(size_t index) {
        const std::span<const uint8_t> b = blocks[index].data;
        if (const PzxBlock* next = At(index + 1, pzxDataTag)) {
            const std::optional<DataBlock> data = Peek(next->data, ReadData);
            const std::optional<Leader> leader = AsLeader(b);
            // The data must go on from the level the pulses leave, with no edge between.
            if (leader && data && data->PairedPulses() &&
                data->level == (leader->level ^ (leader->pilotPulses % 2 == 1)))
                return LeaderAndData(*leader, *data, index + 2);
        }
        Train(false, [&](auto& joiner) {
            ForEachPulsEntry(
                b, [&](uint32_t duration, uint32_t count) { joiner.Add(duration, count); });
        });
        return index + 1;
    }

    // The pause a data block of paired pulses ends with: its tail and the pause after it,
    // where the TZX pause (the level held high for its first millisecond, then low) stands for
    // them. next is the block after the data; taken tells whether the pause there was used.
    uint32_t DataPause(const DataBlock& data, size_t next, bool& taken) {
        taken = false;
        const bool shortHighTail = data.level && data.tail > 0 && data.tail <= tapeTstatesPerMs;
        if (const PzxBlock* after = At(next, pzxPauseTag)) {
            const std::optional<Pause> pause = Peek(after->data, ReadPause);
            if (pause && !pause->level && pause->tstates > 0 && (data.tail == 0 || shortHighTail)) {
                taken = true;
                return uint32_t(std::max<uint64_t>(1, RoundedMs(pause->tstates)));
            }
        }
        return shortHighTail ? 1 : 0;
    }

    // The tail of paired data where no pause stands for it.
    void Tail(const DataBlock& data, bool pauseUsed) {
        if (data.tail == 0 || pauseUsed) return;
        const PulseRun tail{data.tail, 1};
        tzx.Pulses(data.level, {&tail, 1});
    }

    size_t LeaderAndData(const Leader& leader, const DataBlock& data, size_t next) {
        bool taken = false;
        const uint32_t pauseMs = DataPause(data, next, taken);
        tzx.SetLevel(leader.level);
        const bool standard =
            leader.pilot == romPilotPulse && leader.sync1 == romSync1Pulse &&
            leader.sync2 == romSync2Pulse && data.zero[0] == romZeroPulse &&
            data.one[0] == romOnePulse && data.bits % 8 == 0 && data.Bytes() <= 0xFFFF &&
            leader.pilotPulses == (data.data[0] < 128 ? romHeaderPilotPulses : romDataPilotPulses);
        if (standard)
            tzx.Standard(data.data, pauseMs);
        else
            tzx.Turbo({leader.pilot, leader.sync1, leader.sync2, data.zero[0], data.one[0],
                       leader.pilotPulses},
                      data.UsedBits(), pauseMs, data.data);
        Tail(data, taken || pauseMs > 0);
        return next + (taken ? 1 : 0);
    }

    size_t Data(const DataBlock& data, size_t next) {
        if (data.PairedPulses()) {
            bool taken = false;
            const uint32_t pauseMs = DataPause(data, next, taken);
            tzx.SetLevel(data.level);
            tzx.PureData(data.zero[0], data.one[0], data.UsedBits(), pauseMs, data.data);
            Tail(data, taken || pauseMs > 0);
            return next + (taken ? 1 : 0);
        }
        if (data.Sampled()) {
            std::vector<uint8_t> samples(data.data.begin(), data.data.end());
            if (data.level)
                for (uint8_t& sample : samples)
                    sample = uint8_t(~sample);
            tzx.Direct(data.zero[0], data.UsedBits(), samples);
            Tail(data, false);
            return next;
        }
        // Any other encoding, pulse by pulse. Each pulse takes at least a byte unless the
        // pulses join into a few tones.
        uint64_t zeros = 0;
        for (size_t i = 0; i < data.data.size(); ++i) {
            const uint8_t used = i + 1 == data.data.size() ? data.UsedBits() : 8;
            zeros += used - size_t(std::popcount(uint8_t(data.data[i] >> (8 - used))));
        }
        const uint64_t pulses =
            zeros * data.zero.size() + (data.bits - zeros) * data.one.size() + 1;
        if (pulses > tapeLargestUnpackedSize + 4 * 0xFFFFull)
            Refuse("its " + std::to_string(pulses) + " pulses are more than a tape may hold");
        Train(data.level, [&](auto& joiner) {
            for (uint64_t i = 0; i < data.bits; ++i)
                for (uint16_t pulse : data.Bit(i) ? data.one : data.zero)
                    joiner.Add(pulse, 1);
            joiner.Add(data.tail, 1);
        });
        return next;
    }

    size_t PauseBlock(size_t index) {
        const Pause pause = ReadPause(blocks[index].data);
        if (pause.tstates == 0) return index + 1;
        // A high millisecond and then low: the TZX pause after a high level.
        if (pause.level && pause.tstates == tapeTstatesPerMs && tzx.Level()) {
            if (const PzxBlock* next = At(index + 1, pzxPauseTag)) {
                const std::optional<Pause> low = Peek(next->data, ReadPause);
                if (low && !low->level && low->tstates > 0) {
                    tzx.Pause(1 + RoundedMs(low->tstates));
                    return index + 2;
                }
            }
        }
        const PulseRun hold{pause.tstates, 1};
        if (pause.level) {
            tzx.Pulses(true, {&hold, 1});
            return index + 1;
        }
        tzx.SetLevel(false);
        if (pause.tstates % tapeTstatesPerMs == 0)
            tzx.Pause(pause.tstates / tapeTstatesPerMs);
        else if (pause.tstates <= 0xFFFF)
            tzx.Pulses(false, {&hold, 1});
        else
            tzx.Pause(RoundedMs(pause.tstates));
        return index + 1;
    }

    const std::vector<PzxBlock>& blocks;
    TzxBuilder tzx;
};

} // namespace

bool ReadPzxImage(std::span<const uint8_t> bytes, std::vector<TapeBlock>& blocks,
                  std::string& reason) {
    if (!HasPzxSignature(bytes)) {
        reason = "it is not a PZX tape (it does not start with a PZXT block)";
        return false;
    }
    std::vector<PzxBlock> pzx;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes.size() - at < 8) {
            reason =
                "block " + std::to_string(pzx.size() + 1) + ": the file ends inside its header";
            return false;
        }
        const uint32_t tag = Little(bytes, at, 4), size = Little(bytes, at + 4, 4);
        if (size > bytes.size() - at - 8) {
            reason = Named(pzx.size(), tag) + ": its length runs past the end of the file";
            return false;
        }
        if (pzx.size() == tapeLargestBlockCount) {
            reason = "it holds more than " + std::to_string(tapeLargestBlockCount) +
                     " blocks, the most a tape may hold";
            return false;
        }
        pzx.push_back({tag, bytes.subspan(at + 8, size)});
        at += 8 + size_t(size);
    }
    Converter converter(pzx, bytes.size() + tapeLargestUnpackedSize);
    for (size_t index = 0; index < pzx.size();) {
        const size_t at = index;
        try {
            index = converter.Convert(index);
        } catch (const BlockFault& fault) {
            reason = Named(at, pzx[at].tag) + ": " + fault.what;
            return false;
        }
        if (converter.Builder().Overflowed()) {
            reason = Named(at, pzx[at].tag) + ": the tape's pulses take more than " +
                     std::to_string(tapeLargestUnpackedSize >> 20) +
                     " MB beyond its file, the most a tape may unpack to";
            return false;
        }
    }
    return ReadTapeImage(converter.Builder().Image(), true, blocks, reason);
}
