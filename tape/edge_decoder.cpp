#include "tape/edge_decoder.h"

#include "tape/tape_block.h"

#include <cmath>

namespace {
// Pulse lengths in T-states; past the pilot, scaled by the pilot's speed.
constexpr uint64_t pilotShortest = 1750, pilotLongest = 2600;
constexpr size_t pilotFewest = 256;
// Of a long pilot only this many pulses wait in memory; older ones are kept as recorded.
constexpr size_t pilotWaiting = 65536;
constexpr double syncLongest = 1100, syncPair = 1402, syncPairSlack = 0.25;
constexpr double halfShortest = 450, halfBetween = 1282, halfLongest = 2200;
// A flag, 65535 bytes and the parity: the most LD-BYTES reads.
constexpr size_t blockLongest = 65537;
// The pulse after the last bit, shorter than this, is the block's own: the ROM's tail, or the
// first millisecond of a TZX pause at the high level.
constexpr uint64_t tailLongest = 4000;
// No more pulses than this between blocks are clicks in the silence, not a signal.
constexpr size_t clickPulses = 8;

uint32_t RoundedMs(uint64_t tstates) {
    return uint32_t(
        std::min<uint64_t>((tstates + tapeTstatesPerMs / 2) / tapeTstatesPerMs, UINT32_MAX));
}
} // namespace

bool EdgeDecoder::Half(uint64_t tstates, bool& one) const {
    if (tstates < halfShortest * scale || tstates > halfLongest * scale) return false;
    one = tstates >= halfBetween * scale;
    return true;
}

void EdgeDecoder::Pulse(uint64_t tstates, bool level) {
    switch (phase) {
    case Phase::Pilot:
        if (tstates >= pilotShortest && tstates <= pilotLongest) {
            if (pulses.empty()) firstLevel = level;
            pulses.push_back(uint32_t(tstates));
            pilotSum += tstates;
            if (pulses.size() == 2 * pilotWaiting) {
                for (size_t i = 0; i < pilotWaiting; ++i) {
                    Raw(pulses[i], firstLevel ^ (i % 2 == 1));
                    pilotSum -= pulses[i];
                }
                pulses.erase(pulses.begin(), pulses.begin() + pilotWaiting);
            }
            return;
        }
        if (pulses.size() >= pilotFewest) {
            scale = double(pilotSum) / double(pulses.size()) / romPilotPulse;
            if (tstates < syncLongest * scale) {
                pilotPulses = pulses.size();
                pulses.push_back(uint32_t(tstates));
                syncLevel = level;
                phase = Phase::Sync2;
                return;
            }
        }
        Flush();
        Raw(tstates, level);
        return;
    case Phase::Sync2:
        if (std::fabs(double(pulses.back() + tstates) / scale - syncPair) <=
            syncPair * syncPairSlack) {
            pulses.push_back(uint32_t(tstates));
            phase = Phase::Data;
            bytes.clear();
            bits = 0;
            halfPending = false;
            return;
        }
        Flush();
        Pulse(tstates, level); // it may start a pilot
        return;
    case Phase::Data: {
        bool one = false;
        if (!Half(tstates, one) || (halfPending && one != pendingOne)) {
            EndData(true, tstates, level);
            return;
        }
        pulses.push_back(uint32_t(tstates));
        if (!halfPending) {
            halfPending = true;
            pendingOne = one;
            return;
        }
        halfPending = false;
        byte = uint8_t(byte << 1 | (one ? 1 : 0));
        if (++bits % 8 == 0) bytes.push_back(byte);
        if (bytes.size() > blockLongest) Flush(); // no block the ROM saves
        return;
    }
    }
}

void EdgeDecoder::EndData(bool hasNext, uint64_t next, bool nextLevel) {
    uint8_t parity = 0;
    for (uint8_t b : bytes)
        parity ^= b;
    if (bytes.size() < 2 || parity != 0) {
        Flush();
        if (hasNext) Pulse(next, nextLevel);
        return;
    }
    (syncLevel ? highSyncs : lowSyncs)++;
    // The pulses past the whole bytes, and the one that ended the data, go on as signal; the
    // first of them may be the block's tail.
    const size_t used = pilotPulses + 2 + 16 * bytes.size();
    std::vector<std::pair<uint64_t, bool>> after;
    for (size_t i = used; i < pulses.size(); ++i)
        after.emplace_back(pulses[i], firstLevel ^ (i % 2 == 1));
    if (hasNext) after.emplace_back(next, nextLevel);
    if (recording) {
        tzx.EndRecording();
        recording = false;
    } else if (found) {
        // The pilot's first pulse holds the level of the silence before it, which took it.
        const uint64_t silence = QuietTime();
        EmitFound(silence - std::min<uint64_t>(silence, pilotSum / pilotPulses));
    }
    quiet.clear();
    found = true;
    foundBytes = std::move(bytes);
    bytes.clear();
    pulses.clear();
    pilotSum = 0;
    phase = Phase::Pilot;
    size_t first = 0;
    tail = 0;
    if (!after.empty() && after[0].first < tailLongest) {
        tail = after[0].first;
        first = 1;
    }
    for (size_t i = first; i < after.size(); ++i)
        Pulse(after[i].first, after[i].second);
}

void EdgeDecoder::Flush() {
    std::vector<uint32_t> kept;
    kept.swap(pulses);
    const bool level = firstLevel;
    phase = Phase::Pilot;
    pilotSum = 0;
    bytes.clear();
    for (size_t i = 0; i < kept.size(); ++i)
        Raw(kept[i], level ^ (i % 2 == 1));
}

void EdgeDecoder::Raw(uint64_t tstates, bool level) {
    if (recording) {
        tzx.RecordPulse(tstates);
        return;
    }
    // After a block (or at the tape's start) a few pulses are clicks in its silence; more are
    // a signal, recorded from after the silence that came first.
    quiet.emplace_back(tstates, level);
    if (quiet.size() <= clickPulses) return;
    EmitFound(quiet[0].first);
    tzx.BeginRecording(quiet[1].second);
    recording = recorded = true;
    for (size_t i = 1; i < quiet.size(); ++i)
        tzx.RecordPulse(quiet[i].first);
    quiet.clear();
}

uint64_t EdgeDecoder::QuietTime() const {
    uint64_t time = 0;
    for (const auto& pulse : quiet)
        time += pulse.first;
    return time;
}

// The block found with the silence after it (and its tail, which the pause's first millisecond
// stands for) as its pause. The silence before the first block is no part of the tape: a tape
// of standard blocks only is then one a TAP file holds.
void EdgeDecoder::EmitFound(uint64_t silence) {
    if (!foundBytes.empty()) tzx.Standard(foundBytes, RoundedMs(tail + silence));
    found = false;
}

void EdgeDecoder::Finish() {
    if (phase == Phase::Data)
        EndData(false, 0, false);
    else
        Flush();
    if (recording)
        tzx.EndRecording();
    else if (found)
        EmitFound(QuietTime());
    recording = false;
    found = false;
    quiet.clear();
}
