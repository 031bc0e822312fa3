#pragma once
// The tape deck: the inserted tape, its motor, and the EAR level it gives the port reads. The
// tape runs on the machine's own clock (MachineTstates), so it keeps step with the processor
// across frame ends at any speed; it is only advanced when someone looks at its level.
#include "processor/execute.h"
#include "processor/hot_inline.h"
#include "tape/tape_block.h"
#include "tape/tape_player.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

extern std::vector<TapeBlock> tapeBlocks;
extern bool tapeInserted;
extern bool tapePlaying; // the motor runs
extern TapePlayer tapePlayer;
extern std::string tapeName; // the file's name without its folder, or empty for a new tape
// The tape in memory differs from its file: a program saved onto it.
extern bool tapeChanged;
// Settings, read by the shell: run unpaced while the tape plays; hear it while it plays.
extern bool tapeFastLoading, tapeLoadingNoise;
// Even-port reads since the last frame end, for starting and stopping the motor by itself.
extern uint32_t tapeEarReads;

// Every EAR port read. A program polling the port as a loader does, wherever it runs, starts
// the motor when a block with a signal is next.
HOT_INLINE void CountTapeRead() {
    ++tapeEarReads;
}

inline constexpr int64_t tapeNever = std::numeric_limits<int64_t>::max();
extern int64_t tapeNextChange; // machine T-state at which tapePendingLevel takes over
extern bool tapeLevel, tapePendingLevel;

void AdvanceTape(int64_t now);
// The EAR level at the machine's present T-state.
HOT_INLINE bool TapeEarLevel() {
    const int64_t now = MachineTstates();
    if (now >= tapeNextChange) AdvanceTape(now);
    return tapeLevel;
}

// Inserting replaces the tape in the deck, stopped at its first block.
void InsertTape(std::vector<TapeBlock> blocks, const std::string& name);
void EjectTape();
// By hand: a stopped motor stays stopped while the program goes on polling.
void PlayTape();
// Play can act: a tape is in, stopped, short of its end.
bool TapeCanPlay();
void StopTape();
void RewindTape();
void MoveTapeTo(int32_t block);
// Started by the machine (a loader waits for the tape): stops again when it stops reading.
void StartTapeByItself();
// For the loader trap: moves the tape on to the next block with a signal, past pauses and flow
// blocks, and returns it; -1 at the tape's end or a stop block (the motor then stops).
int32_t TapeSeekLoadableBlock();
// The block found has been loaded at once: the tape goes on from its pause.
void TapeSkipBlockData();
// A saved block goes onto the tape's end (a new tape if none is in). A tape holds at most
// tapeLargestBlockCount blocks and a TZX image of tapeLargestFileSize, so that what a program
// saves can always be written out and read again: at the ceiling the block is not taken (false),
// the blocks saved so far stay, and a message says so once for the tape.
bool AppendTapeBlock(TapeBlock block);
// The block the tape is at, for the browser (may equal the number of blocks at the end).
int32_t TapeCurrentBlock();

// At each frame end: the motor follows the program's polling, the status strip follows the
// motor, fast loading follows the motor, and what the deck has to tell the user is shown (a
// tape that goes round without a signal, a full tape).
void TapeEndOfFrame();
// "Tape: block 3 of 7, playing", "Tape: at the end, 7 blocks", or empty with no tape.
std::string TapeStatusText();
