#pragma once
// A recorded signal, pulse by pulse, into blocks. Wherever the pulses form a block the ROM
// saves (a pilot of at least 256 pulses near 2168 T-states, a short first sync pulse and a
// second making up the pair's 1402, then bits of two like halves, short near 855 or long near
// 1710, all scaled by the pilot's measured speed) and its bytes' XOR is zero, the block becomes
// standard speed data, with the silence after it as its pause (a few clicks in a silence are
// part of it); everything else is kept as it was recorded, so that loaders of their own get the
// real signal. The ROM's first sync pulse is high: when the standard blocks found say mostly
// otherwise, the recording is upside down and its kept parts are turned the right way up.
#include "tape/tzx_builder.h"

#include <cstdint>
#include <vector>

class EdgeDecoder {
  public:
    explicit EdgeDecoder(TzxBuilder& tzx) : tzx(tzx) {}

    // A pulse, in T-states, at the level it holds; levels alternate from the first.
    void Pulse(uint64_t tstates, bool level);
    // After the last pulse: blocks still open are ended.
    void Finish();
    // The standard blocks found (their first sync pulses) say the signal is upside down.
    bool UpsideDown() const { return lowSyncs > highSyncs; }
    // Anything but silence (and clicks in it) was found.
    bool FoundSignal() const { return lowSyncs + highSyncs > 0 || recorded; }

  private:
    enum class Phase { Pilot, Sync2, Data };

    void Raw(uint64_t tstates, bool level);
    void Flush();
    void EndData(bool hasNext, uint64_t next, bool nextLevel);
    void EmitFound(uint64_t silence);
    uint64_t QuietTime() const;
    bool Half(uint64_t tstates, bool& one) const;

    TzxBuilder& tzx;
    // The candidate block: its pulses from its first pilot pulse, and their first level.
    std::vector<uint32_t> pulses;
    bool firstLevel = false;
    Phase phase = Phase::Pilot;
    uint64_t pilotSum = 0;
    size_t pilotPulses = 0;
    double scale = 1; // the pilot's length over the ROM's
    bool syncLevel = false;
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    uint8_t byte = 0;
    bool halfPending = false, pendingOne = false;

    // The block found last (none: the tape's start), waiting for the silence after it to give
    // its pause, and the pulses of that silence so far.
    bool found = true;
    std::vector<uint8_t> foundBytes;
    uint64_t tail = 0;
    std::vector<std::pair<uint64_t, bool>> quiet;
    bool recording = false, recorded = false;
    size_t lowSyncs = 0, highSyncs = 0;
};
