#include "tape/tape_deck.h"

#include "machine/models.h"
#include "platform/platform.h"
#include "processor/frame.h"
#include "tape/auto_load.h"
#include "tape/tape_file.h"
#include "tape/tape_reader.h"

#include <algorithm>

std::vector<TapeBlock> tapeBlocks;
bool tapeInserted = false;
bool tapePlaying = false;
TapePlayer tapePlayer;
std::string tapeName;
bool tapeChanged = false;
bool tapeFastLoading = true, tapeLoadingNoise = true;
uint32_t tapeEarReads = 0;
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
int64_t shownState = -1;
std::string shownText;
// The size of the tape as a TZX file, kept as blocks are added.
size_t tapeImageSize = 0;
// Told once for each tape (a full tape), or once until the user moves the tape (one going
// round); shown at the frame's end, outside the instruction that found it.
bool fullReported = false, goingRoundReported = false;
std::string pendingMessage;

bool AtEnd() {
    return size_t(tapePlayer.block) >= tapeBlocks.size();
}

bool BetweenBlocks(const TapePlayer& player) {
    return player.phase == TapePhase::BlockStart || player.phase == TapePhase::Pause ||
           player.phase == TapePhase::PauseLow;
}

// Nothing but pauses and information is left: the tape has given all it has.
bool AtSignalEnd() {
    if (AtEnd()) return true;
    if (!BetweenBlocks(tapePlayer)) return false;
    TapePlayer ahead = tapePlayer;
    return SeekSignalBlock(ahead) == tapeNoSignal && size_t(ahead.block) >= tapeBlocks.size();
}

// A block with a signal is next, for a loader to wait for.
bool SignalAhead() {
    if (!BetweenBlocks(tapePlayer)) return true;
    TapePlayer ahead = tapePlayer;
    return SeekSignalBlock(ahead) >= 0;
}

size_t ImageSize(const std::vector<TapeBlock>& blocks) {
    size_t size = TzxImage({}).size();
    for (const TapeBlock& block : blocks)
        size += 1 + block.body.size();
    return size;
}

// The strip is rewritten only when what it shows changes, and its text made only when the
// deck's state moved on (a block's start, its pause, or within its signal): this runs at every
// frame end.
void ShowTapeStatus() {
    const int64_t part = tapePlayer.phase == TapePhase::BlockStart ? 0
                         : BetweenBlocks(tapePlayer)               ? 1
                                                                   : 2;
    const int64_t state = tapeInserted
                              ? (int64_t(tapePlayer.block) << 40 | int64_t(tapeBlocks.size()) << 8 |
                                 part << 1 | int64_t(tapePlaying))
                              : -1;
    if (state == shownState) return;
    shownState = state;
    std::string text = TapeStatusText();
    if (text == shownText) return;
    shownText = std::move(text);
    ShowStatusText(statusModelText);
}

void ReportGoingRound() {
    if (goingRoundReported) return;
    goingRoundReported = true;
    pendingMessage = "The tape in the deck goes round its blocks from block " +
                     std::to_string(tapePlayer.block + 1) +
                     " on without ever giving a signal, so it was stopped. The Tape Browser "
                     "moves it to another block.";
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
    goingRoundReported = false;
    ShowTapeStatus();
}
} // namespace

void AdvanceTape(int64_t now) {
    tapePlayer.stopsIn48K = currentModel == 0 || !pagingEnabled;
    while (now >= tapeNextChange) {
        tapeLevel = tapePendingLevel;
        TapeStep step;
        const TapeEvent event = NextTapeStep(tapePlayer, step);
        if (event != TapeEvent::Step) {
            if (event == TapeEvent::GoesRound) ReportGoingRound();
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
    tapeImageSize = ImageSize(tapeBlocks);
    tapeInserted = true;
    tapeName = name;
    tapeChanged = false;
    fullReported = false;
    Position(0);
}

void EjectTape() {
    StopMotor();
    tapeBlocks.clear();
    tapeImageSize = 0;
    tapeInserted = false;
    tapeName.clear();
    tapeChanged = false;
    fullReported = false;
    Position(0);
}

void PlayTape() {
    goingRoundReported = false;
    StartMotor(false);
}

bool TapeCanPlay() {
    return tapeInserted && !tapePlaying && !AtEnd();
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
    if (block == tapeGoesRound) ReportGoingRound();
    if (block < 0) StopMotor();
    Resynchronize();
    return block < 0 ? -1 : block;
}

void TapeSkipBlockData() {
    FinishTapeBlockData(tapePlayer);
    Resynchronize();
}

bool AppendTapeBlock(TapeBlock block) {
    if (!tapeInserted) InsertTape({}, "");
    const size_t size = tapeImageSize + 1 + block.body.size();
    if (tapeBlocks.size() >= tapeLargestBlockCount || size > tapeLargestFileSize) {
        if (!fullReported)
            pendingMessage = "The tape in the deck is full: a tape holds at most " +
                             std::to_string(tapeLargestBlockCount) + " blocks and " +
                             std::to_string(tapeLargestFileSize >> 20) +
                             " MB. The program's further saves are not taken; the " +
                             std::to_string(tapeBlocks.size()) +
                             " blocks on the tape are kept (File > Save Tape As writes them "
                             "to a file).";
        fullReported = true;
        return false;
    }
    const bool atEnd = AtEnd() && tapePlayer.phase == TapePhase::BlockStart;
    tapeBlocks.push_back(std::move(block));
    tapeImageSize = size;
    if (atEnd) tapePlayer.block = int32_t(tapeBlocks.size());
    tapeChanged = true;
    ShowTapeStatus();
    return true;
}

int32_t TapeCurrentBlock() {
    return tapePlayer.block;
}

void TapeEndOfFrame() {
    const uint32_t reads = tapeEarReads;
    tapeEarReads = 0;
    TapeAutoLoadFrame();
    FollowSpeed();
    if (!pendingMessage.empty()) {
        const std::string message = std::move(pendingMessage);
        pendingMessage.clear();
        currentPlatform->ShowMessage(message, MessageIcon::Exclamation);
    }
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
    } else if (reads >= pollingReadsPerFrame && quietSinceStop && SignalAhead()) {
        StartMotor(true);
    }
    ShowTapeStatus();
}

std::string TapeStatusText() {
    if (!tapeInserted) return {};
    const size_t count = tapeBlocks.size();
    if (!tapePlaying && AtSignalEnd())
        return "Tape: at the end, " + std::to_string(count) + (count == 1 ? " block" : " blocks");
    const size_t block = std::min(size_t(tapePlayer.block) + 1, count);
    const bool atChoice = !tapePlaying && tapePlayer.block > 0 &&
                          size_t(tapePlayer.block) <= count &&
                          tapeBlocks[size_t(tapePlayer.block) - 1].id == 0x28;
    return "Tape: block " + std::to_string(block) + " of " + std::to_string(count) +
           (tapePlaying ? ", playing"
            : atChoice  ? ", stopped at a choice (Tape Browser)"
                        : ", stopped");
}
