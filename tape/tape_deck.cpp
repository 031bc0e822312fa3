#include "tape/tape_deck.h"

#include "machine/models.h"
#include "processor/frame.h"
#include "tape/auto_load.h"

#include <algorithm>

std::vector<TapeBlock> tapeBlocks;
bool tapeInserted = false;
bool tapePlaying = false;
TapePlayer tapePlayer;
std::string tapeName;
bool tapeChanged = false;
bool tapeFastLoading = true, tapeLoadingNoise = true;
uint32_t tapeEarReads = 0, tapeRomLoaderReads = 0;
int64_t tapeNextChange = tapeNever;
bool tapeLevel = false, tapePendingLevel = false;

namespace {
// A loader samples the EAR bit every few dozen T-states, over a thousand times a frame; a
// program that reads the keyboard does so a few times a frame.
constexpr uint32_t pollingReadsPerFrame = 300;
constexpr uint32_t quietReadsPerFrame = 100;
// The ROM's loader itself waits a second without reading once it hears the first edge.
constexpr int quietFramesBeforeStop = 100;

bool startedByItself = false;
// Once stopped, polling may start the motor again only after the program has been quiet
// for a frame: the loader that was reading when the tape stopped must not restart it.
bool quietSinceStop = true;
int quietFrames = 0;
int64_t stoppedRemaining = 0; // of the pending step, while the motor is off
int64_t shownStatus = -1;

bool AtEnd() {
    return size_t(tapePlayer.block) >= tapeBlocks.size();
}

// The strip is rewritten only when what it shows changes: this runs at every frame end.
void ShowTapeStatus() {
    const int64_t shown = tapeInserted ? (int64_t(tapePlayer.block) << 33 |
                                          int64_t(tapeBlocks.size()) << 1 | int64_t(tapePlaying))
                                       : -1;
    if (shown == shownStatus) return;
    shownStatus = shown;
    ShowStatusText(statusModelText);
}

// The request is changed only when the deck's wish changes, so that it is only ever this
// deck's own request that it takes back.
void FollowSpeed() {
    static bool unpaced = false;
    const bool wanted = (tapePlaying || TapeAutoLoading()) && tapeFastLoading;
    if (wanted == unpaced) return;
    unpaced = wanted;
    if (wanted)
        unpacedRequests |= unpacedByTapeLoading;
    else
        unpacedRequests &= ~uint32_t(unpacedByTapeLoading);
}

void FollowMotor() {
    FollowSpeed();
    ShowTapeStatus();
}

void StopMotor() {
    if (!tapePlaying) return;
    tapePlaying = false;
    startedByItself = false;
    quietSinceStop = false;
    const int64_t now = MachineTstates();
    stoppedRemaining = tapeNextChange == tapeNever ? 0 : std::max<int64_t>(0, tapeNextChange - now);
    tapeNextChange = tapeNever;
    FollowMotor();
}

void StartMotor(bool byItself) {
    if (!tapeInserted || tapePlaying || AtEnd()) return;
    tapePlaying = true;
    startedByItself = byItself;
    quietFrames = 0;
    tapeNextChange = MachineTstates() + stoppedRemaining;
    FollowMotor();
}

// The player was moved: the level is the one it stands at, and nothing is pending.
void Resynchronize() {
    tapeLevel = tapePendingLevel = tapePlayer.level;
    if (tapePlaying)
        tapeNextChange = MachineTstates();
    else
        stoppedRemaining = 0;
    ShowTapeStatus();
}

// The tape at the start of a block, level low, nothing pending.
void Position(int32_t block) {
    StopMotor();
    StartTapePlayer(tapePlayer, tapeBlocks, block);
    tapeLevel = tapePendingLevel = false;
    stoppedRemaining = 0;
    quietSinceStop = true;
    ShowTapeStatus();
}
// The next block with a signal is one the ROM's loader (and so the trap) cannot read.
bool NextBlockNeedsItsLoader() {
    TapePlayer ahead = tapePlayer;
    const TapePhase phase = ahead.phase;
    const bool between =
        phase == TapePhase::BlockStart || phase == TapePhase::Pause || phase == TapePhase::PauseLow;
    const int32_t block = between ? SeekSignalBlock(ahead) : ahead.block;
    return block >= 0 && !tapeBlocks[size_t(block)].IsStandardData();
}
} // namespace

void AdvanceTape(int64_t now) {
    tapePlayer.stopsIn48K = currentModel == 0 || !pagingEnabled;
    while (now >= tapeNextChange) {
        tapeLevel = tapePendingLevel;
        TapeStep step;
        if (NextTapeStep(tapePlayer, step) != TapeEvent::Step) {
            tapeNextChange = now; // nothing pending when the motor starts again
            StopMotor();
            return;
        }
        tapeNextChange += step.tstates;
        tapePendingLevel = step.level;
    }
}

void InsertTape(std::vector<TapeBlock> blocks, const std::string& name) {
    StopMotor();
    tapeBlocks = std::move(blocks);
    tapeInserted = true;
    tapeName = name;
    tapeChanged = false;
    Position(0);
}

void EjectTape() {
    StopMotor();
    tapeBlocks.clear();
    tapeInserted = false;
    tapeName.clear();
    tapeChanged = false;
    Position(0);
}

void PlayTape() {
    StartMotor(false);
}

void StopTape() {
    StopMotor();
}

void RewindTape() {
    MoveTapeTo(0);
}

void MoveTapeTo(int32_t block) {
    if (!tapeInserted || block < 0 || size_t(block) > tapeBlocks.size()) return;
    const bool wasPlaying = tapePlaying, byItself = startedByItself;
    Position(block);
    if (wasPlaying) StartMotor(byItself);
}

void StartTapeByItself() {
    StartMotor(true);
}

int32_t TapeSeekLoadableBlock() {
    if (tapePlaying) AdvanceTape(MachineTstates());
    const int32_t block = SeekSignalBlock(tapePlayer);
    if (block < 0) StopMotor();
    Resynchronize();
    return block;
}

void TapeSkipBlockData() {
    FinishTapeBlockData(tapePlayer);
    Resynchronize();
}

void AppendTapeBlock(TapeBlock block) {
    if (!tapeInserted) InsertTape({}, "");
    const bool atEnd = AtEnd() && tapePlayer.phase == TapePhase::BlockStart;
    tapeBlocks.push_back(std::move(block));
    if (atEnd) tapePlayer.block = int32_t(tapeBlocks.size());
    tapeChanged = true;
    ShowTapeStatus();
}

int32_t TapeCurrentBlock() {
    return tapePlayer.block;
}

void TapeEndOfFrame() {
    const uint32_t reads = tapeEarReads, romReads = tapeRomLoaderReads;
    tapeEarReads = tapeRomLoaderReads = 0;
    TapeAutoLoadFrame();
    FollowSpeed();
    if (!tapeInserted) return;
    if (tapePlaying) {
        AdvanceTape(MachineTstates());
        if (startedByItself && reads < quietReadsPerFrame) {
            if (++quietFrames >= quietFramesBeforeStop) {
                StopMotor();
                quietSinceStop = true; // the next loader to poll starts it again
            }
        } else {
            quietFrames = 0;
        }
    } else if (reads < quietReadsPerFrame) {
        quietSinceStop = true;
    } else if (reads >= pollingReadsPerFrame && quietSinceStop &&
               (romReads >= pollingReadsPerFrame || NextBlockNeedsItsLoader())) {
        StartMotor(true);
    }
    ShowTapeStatus();
}

std::string TapeStatusText() {
    if (!tapeInserted) return {};
    const size_t count = tapeBlocks.size();
    const size_t block = std::min(size_t(tapePlayer.block) + 1, count);
    const bool atChoice = !tapePlaying && tapePlayer.block > 0 &&
                          size_t(tapePlayer.block) <= count &&
                          tapeBlocks[size_t(tapePlayer.block) - 1].id == 0x28;
    return "Tape: block " + std::to_string(block) + " of " + std::to_string(count) +
           (tapePlaying ? ", playing"
            : atChoice  ? ", stopped at a choice (Tape Browser)"
                        : ", stopped");
}
