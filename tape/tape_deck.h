#pragma once
// The tape deck: the inserted tape, its motor, and the EAR level it gives the port reads. The
// tape runs on the machine's own clock (MachineTstates), so it keeps step with the processor
// across frame ends at any speed; it is only advanced when someone looks at its level.
#include "processor/clock.h"
#include "processor/hot_inline.h"
#include "tape/tape_block.h"
#include "tape/tape_player.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

inline constexpr int64_t tapeNever = std::numeric_limits<int64_t>::max();

// The block list of an empty deck, shared by every deck without a tape.
const std::shared_ptr<const std::vector<TapeBlock>>& NoTapeBlocks();

struct TapeDeck {
    // The blocks of the tape in the deck, never changed once made, so that a copy of the deck
    // shares them: a saved block makes a new list. Never null.
    std::shared_ptr<const std::vector<TapeBlock>> blocks = NoTapeBlocks();
    std::string name; // the file's name without its folder, or empty for a new tape
    bool inserted = false;
    bool playing = false; // the motor runs
    TapePlayer player;
    // The tape in memory differs from its file: a program saved onto it.
    bool changed = false;
    // The size of the tape as a TZX file, kept as blocks are added.
    size_t imageSize = 0;

    // Settings: the ROM's loader is trapped (instant loading); run unpaced while the tape
    // plays; hear it while it plays; reset and load when a tape is opened.
    bool instantLoading = true, fastLoading = true, loadingNoise = true, autoLoad = true;

    // Even-port reads since the last frame end, for starting and stopping the motor by itself.
    uint32_t earReads = 0;
    int64_t nextChange = tapeNever; // machine T-state at which pendingLevel takes over
    bool level = false, pendingLevel = false;
    int64_t stoppedRemaining = 0; // of the pending step, while the motor is off
    bool startedByItself = false;
    // Once stopped, polling may start the motor again only after the program has been quiet
    // for a frame: the loader that was reading when the tape stopped must not restart it.
    bool quietSinceStop = true;
    int32_t quietFrames = 0;
    // Told once for each tape (a full tape), or once until the user moves the tape (one going
    // round).
    bool fullReported = false, goingRoundReported = false;

    bool operator==(const TapeDeck&) const = default;
};
extern TapeDeck tape;

inline const std::vector<TapeBlock>& TapeBlocks() {
    return *tape.blocks;
}

// Every EAR port read. A program polling the port as a loader does, wherever it runs, starts
// the motor when a block with a signal is next.
HOT_INLINE void CountTapeRead() {
    ++tape.earReads;
}

void AdvanceTape(int64_t now);
// The EAR level at the machine's present T-state.
HOT_INLINE bool TapeEarLevel() {
    const int64_t now = MachineTstates();
    if (now >= tape.nextChange) AdvanceTape(now);
    return tape.level;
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
// motor, and what the deck has to tell the user is shown (a tape that goes round without a
// signal, a full tape).
void DeckEndOfFrame();
// The status strip shows the deck's state afresh (a deck put back as it was).
void RefreshTapeStatus();
// "Tape: block 3 of 7, playing", "Tape: at the end, 7 blocks", or empty with no tape.
std::string TapeStatusText();
