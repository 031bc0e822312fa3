#pragma once
// A tape's blocks as the EAR signal: a stream of steps, each holding the level for a number of
// T-states and then setting it. Pulses of the data blocks flip the level at their end; the
// symbols of a generalized block start with the edge their table gives. Flow blocks (loops,
// jumps, calls) are followed as the player passes them. Every move that passes no time (a
// block passed, a jump, a step of no length) is counted, so that no tape can keep the player
// busy without time passing: it gives up on a tape that only goes round.
#include "tape/tape_block.h"

#include <cstdint>
#include <vector>

struct TapeStep {
    uint32_t tstates; // how long the present level still holds
    bool level;       // the level after that
};

enum class TapeEvent { Step, Stop, End, GoesRound };

enum class TapePhase : uint8_t {
    BlockStart,
    Pilot,
    Sync1,
    Sync2,
    Data,
    Tone,
    Sequence,
    Samples,
    Recording,
    SymbolPilot,
    SymbolData,
    Pause,
    PauseLow,
};

// Moves in a row with no time passing before the player gives up on a tape that only goes
// round: several times what passing every block of the largest tape once takes.
inline constexpr uint32_t tapeLargestIdleMoves = 1u << 20;

struct TapePlayer {
    const std::vector<TapeBlock>* blocks = nullptr;
    bool stopsIn48K = false; // a 0x2A block stops the tape
    int32_t block = 0;       // the block playing, or about to
    TapePhase phase = TapePhase::BlockStart;
    bool level = false; // after the last step given out

    // Within the block.
    uint32_t count = 0;    // pulses, bytes, samples, runs or symbols done
    uint32_t subCount = 0; // pulses of the bit or symbol, repetitions of the run
    int32_t bitsLeft = 0;  // of the current data byte

    // Flow.
    int32_t loopStart = -1;
    uint32_t loopLeft = 0;
    int32_t callBlock = -1; // the call sequence being followed
    uint32_t callNext = 0;
    uint32_t idleMoves = 0; // since time last passed

    bool operator==(const TapePlayer&) const = default;
};

// Puts the player at the start of a block, with a low level and no flow pending.
void StartTapePlayer(TapePlayer& player, const std::vector<TapeBlock>& blocks, int32_t block);
// The next step; Stop and End leave the player after the stop block (0x20 of no length, 0x2A
// in 48K mode, a select block with choices) or at the tape's end. GoesRound: the tape went
// round without time passing, and goes on doing so at every call until the player is started
// again.
TapeEvent NextTapeStep(TapePlayer& player, TapeStep& step);
inline constexpr int32_t tapeNoSignal = -1, tapeGoesRound = -2;
// Moves on to the next block that makes a signal (following flow blocks), and returns it;
// tapeNoSignal when a stop block or the tape's end comes first (the player then stands after
// it), tapeGoesRound when the flow only goes round.
int32_t SeekSignalBlock(TapePlayer& player);
// The player as if the block had just played its data: in its pause, or at the next block.
void FinishTapeBlockData(TapePlayer& player);
