/*
 * Plays a list of tape blocks as a state machine whose whole state is the TapePlayer. NextTapeStep
 * loops until it has a step to give: at a block's start EnterBlock follows the flow blocks to one
 * that plays, BeginBlock picks its first phase, and each phase then gives steps or hands over to
 * the next phase. Steps go out through Hold, which keeps the level and the idle count up to date.
 * StartTapePlayer must come first, and the block vector must outlive the player, which keeps only
 * a pointer to it. Block contents are used unchecked, so they must have passed the reader.
 */
#include "tape/tape_player.h"

#include <algorithm>

namespace {

// Longest run of equal direct-recording samples in one step, so that runs times the sample
// length stay within 32 bits.
constexpr uint32_t largestSampleRun = 65536;

// Has no range check: valid only once EnterBlock has returned Step for this block, since at the
// tape's end p.block is one past the last.
const TapeBlock& Current(const TapePlayer& p) {
    return (*p.blocks)[size_t(p.block)];
}

// Time passing ends a run of idle moves.
TapeEvent Hold(TapePlayer& p, uint32_t tstates, bool level, TapeStep& step) {
    p.level = level;
    step = {tstates, level};
    if (tstates > 0) p.idleMoves = 0;
    return TapeEvent::Step;
}

// Counts one move before it is made; false once the tape has only gone round for too long.
bool MayMove(TapePlayer& p) {
    if (p.idleMoves > tapeLargestIdleMoves) return false;
    ++p.idleMoves;
    return true;
}

// The present level lasts tstates and then flips. A pulse of no length still flips it, but leaves
// the idle count running.
TapeEvent Pulse(TapePlayer& p, uint32_t tstates, TapeStep& step) {
    return Hold(p, tstates, !p.level, step);
}

void EndBlock(TapePlayer& p) {
    ++p.block;
    p.phase = TapePhase::BlockStart;
}

// Follows flow and information blocks from the block at p.block until one that plays.
TapeEvent EnterBlock(TapePlayer& p) {
    const std::vector<TapeBlock>& blocks = *p.blocks;
    for (;;) {
        // Counted for each block passed, so a jump back to itself through other flow blocks cannot
        // loop here for ever.
        if (!MayMove(p)) return TapeEvent::GoesRound;
        if (p.block < 0 || size_t(p.block) >= blocks.size()) return TapeEvent::End;
        const TapeBlock& b = blocks[size_t(p.block)];
        switch (b.id) {
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x15:
        case 0x18:
        case 0x19:
        case 0x2B: return TapeEvent::Step;
        case 0x20:
            if (b.pauseMs > 0) return TapeEvent::Step;
            // The block is passed before the stop is reported, so the next call plays on after it
            // instead of stopping again.
            ++p.block;
            return TapeEvent::Stop;
        case 0x23: p.block = b.targets[0]; break;
        case 0x24:
            p.loopStart = p.block + 1;
            // The body has played once before the loop end first counts down. With 3 repetitions
            // loopLeft goes 3, 2, 1, 0: two jumps back, three passes in all.
            p.loopLeft = b.repetitions;
            ++p.block;
            break;
        case 0x25:
            // With no loop open, as when a jump skipped its start, the end block is simply passed.
            if (p.loopStart >= 0 && --p.loopLeft > 0) {
                p.block = p.loopStart;
            } else {
                p.loopStart = -1;
                ++p.block;
            }
            break;
        case 0x26:
            if (b.targets.empty()) {
                ++p.block;
                break;
            }
            // callBlock remembers where the list of targets is and callNext which one is being
            // played. With targets 5 and 9, the first return goes to 9 and the second to the block
            // after the call.
            p.callBlock = p.block;
            p.callNext = 0;
            p.block = b.targets[0];
            break;
        case 0x27:
            if (p.callBlock < 0) {
                ++p.block;
                break;
            }
            if (++p.callNext < blocks[size_t(p.callBlock)].targets.size()) {
                p.block = blocks[size_t(p.callBlock)].targets[p.callNext];
            } else {
                p.block = p.callBlock + 1;
                p.callBlock = -1;
            }
            break;
        case 0x2A:
            // Moved on in both cases, so a player that stopped here resumes after the block.
            ++p.block;
            if (p.stopsIn48K) return TapeEvent::Stop;
            break;
        case 0x28:
            // The user chooses where the tape goes on (or plays on in order).
            ++p.block;
            if (!b.targets.empty()) return TapeEvent::Stop;
            break;
        default: ++p.block; break;
        }
    }
}

// Needs p.block to stand on a block that EnterBlock accepted. bitsLeft of -1 tells SymbolStep that
// a symbol's opening edge is due.
void BeginBlock(TapePlayer& p) {
    const TapeBlock& b = Current(p);
    p.count = 0;
    p.subCount = 0;
    p.bitsLeft = -1;
    switch (b.id) {
    case 0x10:
    case 0x11: p.phase = TapePhase::Pilot; break;
    case 0x12: p.phase = TapePhase::Tone; break;
    case 0x13: p.phase = TapePhase::Sequence; break;
    case 0x14: p.phase = TapePhase::Data; break;
    case 0x15: p.phase = TapePhase::Samples; break;
    case 0x18: p.phase = TapePhase::Recording; break;
    case 0x19: p.phase = TapePhase::SymbolPilot; break;
    default: p.phase = TapePhase::Pause; break; // 0x20, and 0x2B which sets its level first
    }
}

// With 3 data bytes and usedBits 4, bytes 0 and 1 give 8 bits and byte 2 gives 4.
uint32_t BitsInByte(const TapeBlock& b, uint32_t byte) {
    return byte + 1 == b.dataLength ? b.usedBits : 8;
}

// Samples are packed high bit first: index 10 is bit 5 of the second byte.
bool Sample(const TapeBlock& b, uint32_t index) {
    return (b.body[b.dataOffset + index / 8] >> (7 - index % 8)) & 1;
}

// 3 bytes with usedBits 4 hold 2 * 8 + 4 = 20 samples. An empty block is taken apart first,
// because dataLength - 1 would wrap.
uint32_t SampleCount(const TapeBlock& b) {
    return b.dataLength == 0 ? 0 : (b.dataLength - 1) * 8 + b.usedBits;
}

// Symbols are packed high bit first and may cross bytes: with 3 bits each, symbol 2 takes bits 6,
// 7 and 8. The position is 64-bit because index times the width can pass 32 bits. A width of 0
// gives symbol 0.
uint32_t DataSymbol(const TapeBlock& b, uint32_t index) {
    const GeneralizedData& g = b.generalized;
    uint32_t symbol = 0;
    for (int bit = 0; bit < g.bitsPerDataSymbol; ++bit) {
        const uint64_t position = uint64_t(index) * g.bitsPerDataSymbol + uint64_t(bit);
        symbol = symbol << 1 | ((b.body[g.dataOffset + position / 8] >> (7 - position % 8)) & 1);
    }
    return symbol;
}

// One step of a generalized symbol: its opening edge (bitsLeft -1), then its pulses, the
// level flipping between them. False once the symbol is done.
bool SymbolStep(TapePlayer& p, const TapeSymbol& symbol, TapeStep& step) {
    // Polarity 0 flips the level, 1 keeps it, 2 makes it low and 3 high. From then on bitsLeft is
    // the index of the next pulse.
    if (p.bitsLeft < 0) {
        const bool level = symbol.polarity == 0   ? !p.level
                           : symbol.polarity == 1 ? p.level
                                                  : symbol.polarity == 3;
        p.bitsLeft = 0;
        Hold(p, 0, level, step);
        return true;
    }
    const size_t pulse = size_t(p.bitsLeft);
    if (pulse >= symbol.pulses.size()) {
        p.bitsLeft = -1;
        return false;
    }
    ++p.bitsLeft;
    // The last pulse leaves the level alone, as the next symbol's edge decides it. From low,
    // polarity 0 with pulses 855, 855 gives: 0 then high, 855 then low, 855 still low.
    const bool last = pulse + 1 == symbol.pulses.size();
    Hold(p, symbol.pulses[pulse], last ? p.level : !p.level, step);
    return true;
}

} // namespace

// Everything is reset but stopsIn48K, which is a setting of the machine and not a position on the
// tape.
void StartTapePlayer(TapePlayer& player, const std::vector<TapeBlock>& blocks, int32_t block) {
    const bool stopsIn48K = player.stopsIn48K;
    player = TapePlayer{};
    player.blocks = &blocks;
    player.stopsIn48K = stopsIn48K;
    player.block = block;
}

TapeEvent NextTapeStep(TapePlayer& p, TapeStep& step) {
    for (;;) {
        if (!MayMove(p)) return TapeEvent::GoesRound;
        if (p.phase == TapePhase::BlockStart) {
            TapeEvent event = EnterBlock(p);
            if (event != TapeEvent::Step) return event;
            BeginBlock(p);
            // A level block passes no time; the phase is already Pause, so the next call goes on
            // from there.
            if (Current(p).id == 0x2B) return Hold(p, 0, Current(p).level, step);
            continue;
        }
        const TapeBlock& b = Current(p);
        switch (p.phase) {
        case TapePhase::BlockStart: break;
        case TapePhase::Pilot:
            if (p.count < b.pilotPulses) {
                ++p.count;
                return Pulse(p, b.pilotPulse, step);
            }
            p.phase = TapePhase::Sync1;
            p.count = 0; // the data bytes count from here
            break;
        case TapePhase::Sync1: p.phase = TapePhase::Sync2; return Pulse(p, b.sync1Pulse, step);
        case TapePhase::Sync2: p.phase = TapePhase::Data; return Pulse(p, b.sync2Pulse, step);
        case TapePhase::Data: {
            if (p.count >= b.dataLength) {
                p.phase = TapePhase::Pause;
                break;
            }
            // Each bit is two equal pulses, so subCount / 2 is the bit, sent high bit first. A
            // full byte takes 16 pulses; a last byte with 3 used bits takes 6. The bit is read
            // before the counters move on.
            const uint32_t bit = p.subCount / 2;
            const bool one = (b.body[b.dataOffset + p.count] >> (7 - bit)) & 1;
            if (++p.subCount == 2 * BitsInByte(b, p.count)) {
                p.subCount = 0;
                ++p.count;
            }
            return Pulse(p, one ? b.onePulse : b.zeroPulse, step);
        }
        case TapePhase::Tone:
            if (p.count < b.pilotPulses) {
                ++p.count;
                return Pulse(p, b.pilotPulse, step);
            }
            // Tones and sequences have no pause, so the next block's signal joins on directly.
            EndBlock(p);
            break;
        case TapePhase::Sequence:
            if (p.count < b.pulses.size()) return Pulse(p, b.pulses[p.count++], step);
            EndBlock(p);
            break;
        case TapePhase::Recording: {
            // count: pulses done; subCount: where the next one starts in the RLE stream. The
            // reader has checked every pulse to the count.
            uint32_t samples = 0;
            // NextCswPulse moves at forward; it is stored back only when a pulse was found.
            size_t at = p.subCount;
            if (p.count >= b.recordingPulses || !NextCswPulse(b.Recording(), at, samples)) {
                p.phase = TapePhase::Pause;
                break;
            }
            ++p.count;
            p.subCount = uint32_t(at);
            return Pulse(p, uint32_t(CswTstates(samples, b.sampleRate)), step);
        }
        case TapePhase::Samples: {
            const uint32_t total = SampleCount(b);
            if (p.count >= total) {
                p.phase = TapePhase::Pause;
                break;
            }
            // The first sample sets the level at once; then each run of equal samples holds it.
            if (p.subCount == 0) {
                // count stays 0, so the first sample is also part of the first run. Samples 1, 1,
                // 0 of 79 T-states give: 0 then high, 158 then low, 79 still low.
                p.subCount = 1;
                return Hold(p, 0, Sample(b, 0), step);
            }
            const bool level = Sample(b, p.count);
            uint32_t run = 0;
            while (p.count < total && run < largestSampleRun && Sample(b, p.count) == level) {
                ++p.count;
                ++run;
            }
            // The level after a run is that of the next sample. A run cut at the limit finds the
            // same level there and simply continues.
            const bool next = p.count < total ? Sample(b, p.count) : level;
            return Hold(p, run * b.tstatesPerSample, next, step);
        }
        case TapePhase::SymbolPilot: {
            const GeneralizedData& g = b.generalized;
            if (p.count >= g.pilotStream.size()) {
                p.phase = TapePhase::SymbolData;
                p.count = 0;
                break;
            }
            const TapeSymbolRun& run = g.pilotStream[p.count];
            // count is the run and subCount its repetitions done; a run of 0 repetitions is passed
            // without a step.
            if (p.subCount >= run.repetitions) {
                ++p.count;
                p.subCount = 0;
                break;
            }
            if (SymbolStep(p, g.pilotSymbols[run.symbol], step)) return TapeEvent::Step;
            ++p.subCount;
            break;
        }
        case TapePhase::SymbolData: {
            const GeneralizedData& g = b.generalized;
            if (p.count >= g.dataSymbolCount) {
                p.phase = TapePhase::Pause;
                break;
            }
            if (SymbolStep(p, g.dataSymbols[DataSymbol(b, p.count)], step)) return TapeEvent::Step;
            ++p.count;
            break;
        }
        case TapePhase::Pause: {
            // No pause means no edge: the level carries over into the next block.
            if (b.pauseMs == 0) {
                EndBlock(p);
                break;
            }
            // A high level drops after the first millisecond.
            const uint32_t total = b.pauseMs * tapeTstatesPerMs;
            p.phase = TapePhase::PauseLow;
            if (p.level) {
                // A 1000 ms pause that starts high becomes 1 ms high and 999 ms low. After 1 ms
                // nothing is left, and PauseLow ends the block.
                p.count = total - tapeTstatesPerMs;
                return Hold(p, tapeTstatesPerMs, false, step);
            }
            p.count = 0;
            return Hold(p, total, false, step);
        }
        case TapePhase::PauseLow:
            if (p.count > 0) {
                const uint32_t left = p.count;
                p.count = 0;
                return Hold(p, left, false, step);
            }
            EndBlock(p);
            break;
        }
    }
}

// A block still in its pilot is returned as it is; in any other phase the rest of the block is
// given up. The found block is left at its start for NextTapeStep to play. Pauses skipped here
// pass no time, so a loop of nothing but pauses ends as tapeGoesRound.
int32_t SeekSignalBlock(TapePlayer& p) {
    if (p.phase == TapePhase::Pilot) return p.block;
    if (p.phase != TapePhase::BlockStart) EndBlock(p);
    for (;;) {
        const TapeEvent event = EnterBlock(p);
        if (event == TapeEvent::GoesRound) return tapeGoesRound;
        if (event != TapeEvent::Step) return tapeNoSignal;
        if (Current(p).id != 0x20) return p.block;
        ++p.block; // silence: nothing for a loader to wait for
    }
}

void FinishTapeBlockData(TapePlayer& p) {
    const TapeBlock& b = Current(p);
    if (b.id == 0x10 || b.id == 0x11) {
        // Sync and data pulses come in pairs: only the pilot pulses still to come count.
        uint32_t flips = 0;
        if (p.phase == TapePhase::BlockStart) flips = b.pilotPulses;
        if (p.phase == TapePhase::Pilot) flips = b.pilotPulses - p.count;
        // An odd number of flips inverts the level: 3223 pilot pulses do, but with 23 of them
        // already played the remaining 3200 do not.
        if (flips % 2) p.level = !p.level;
    }
    p.phase = TapePhase::Pause;
    p.count = 0;
    p.idleMoves = 0; // the data passed, if in no time
}
